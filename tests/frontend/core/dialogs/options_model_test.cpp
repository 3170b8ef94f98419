/*
 * Checks how OptionsModel turns the [options] section into server requests and writes its controls
 * back. The first two tests work on the request texts alone: Load fills the controls, then the
 * requests for a new connection or for one changed control are compared. The last test sends
 * requests to a running korvhost process, to see that an error does not stop those behind it.
 */
#include <gtest/gtest.h>

#include "frontend/core/dialogs/options_model.h"
#include "frontend/core/link/server_interface.h"
#include "tests/e2e/fixture/korvhost_process.h"
#include "tests/frontend/core/ini_lines.h"
#include "tests/frontend/core/recording_shell.h"

namespace {

using namespace Korvane;
using fe_test::IniLines;
using fe_test::RecordingShell;
using Strings = std::vector<std::string>;

// The four parameters are the settings whose requests depend on their value; the rest is fixed, so
// the expected requests for it can be fixed too. Choices hold the selected word before the items,
// numbers the value before its limits.
Strings OptionLines(const std::string& timer, const std::string& precision, const std::string& byteLut,
                    const std::string& floatLut) {
    return {"[options]",
            "imagecreation=new new inplace",
            "reducefactor=1 1 64",
            "maxheightimage=600",
            "maxwidthimage=800",
            "mcDisplay=Raw Raw GrayScale RGB",
            "mcGrayMapping=1",
            "timer=" + timer + " accumulate single",
            "precision=" + precision + " 1 17",
            "byte8lut=" + byteLut + " Default Stretch Binary",
            "floatlut=" + floatLut + " Default FloatLinear FloatLog",
            "",
            "[version]",
            "version=V3.47",
            ""};
}

// Height, width, display and gray mapping are sent whatever their values. The timer, precision and
// look-up tables add a request only when they differ from single, 6 and Default, and they come
// behind the fixed four in that order, since the lists are compared whole.
TEST(FeOptionsModel, AConnectionGetsOnlyWhatDiffersFromTheServerDefaults) {
    const Strings always = {"setmaxheightdisplayimage 600", "setmaxwidthdisplayimage 800", "setmcdisplay Raw",
                            "setmgrayscalemapping 1"};
    struct Case {
        const char* timer;
        const char* precision;
        const char* byteLut;
        const char* floatLut;
        Strings more;
    };
    const Case cases[] = {
        {"single", "6", "Default", "Default", {}},
        {"accumulate", "6", "Default", "Default", {"timer accumulate"}},
        {"single", "8", "Default", "Default", {"setprecision 8"}},
        {"single", "6", "Binary", "FloatLog", {"setdefaultlut ByteImage Binary", "setdefaultlut FloatImage FloatLog"}},
        {"accumulate", "2", "Stretch", "Default", {"timer accumulate", "setprecision 2", "setdefaultlut ByteImage Stretch"}},
    };
    for (const auto& c : cases) {
        IniLines file(OptionLines(c.timer, c.precision, c.byteLut, c.floatLut));
        OptionsModel options;
        options.Load(file.Ini());
        Strings expected = always;
        expected.insert(expected.end(), c.more.begin(), c.more.end());
        EXPECT_EQ(options.ApplyToServerRequests(), expected) << c.timer << c.precision << c.byteLut << c.floatLut;
    }
}

TEST(FeOptionsModel, ChangesSendTheirLineAndDoneWritesEveryControlBack) {
    IniLines file(OptionLines("single", "6", "Default", "Default"));
    OptionsModel options;
    options.Load(file.Ini());
    // Index and text are both set, as nothing in the plain model keeps them in step.
    auto& byteLut = options.Control("byte8lut").combo;
    byteLut.itemIndex = 2;
    byteLut.text = "Binary";
    EXPECT_EQ(options.ChangeRequest("byte8lut"), "setdefaultlut ByteImage Binary");
    options.Control("precision").spin.value = 9;
    EXPECT_EQ(options.ChangeRequest("precision"), "setprecision 9");
    EXPECT_EQ(options.ChangeRequest("printscale"), "");  // no server setting

    // SetImageCreation returns the selection it replaces, so a caller can switch for a while and
    // restore it. Index 1 is the second item, "inplace".
    const int previous = options.SetImageCreation(1);
    EXPECT_EQ(options.Selected("imagecreation"), "inplace");
    options.SetImageCreation(previous);
    EXPECT_EQ(options.Selected("imagecreation"), "new");

    options.Save(file.Ini());
    EXPECT_EQ(file.Ini().ReadString("options", "byte8lut"), "Binary Default Stretch Binary");
    EXPECT_EQ(file.Ini().ReadString("options", "precision"), "9 1 17");
    // A key the file lacked is written back with the text it was read as.
    EXPECT_EQ(file.Ini().ReadString("options", "auto_start"), "item not found");
}

// The link is declared after the server, the file and the shell, so it is destroyed before the
// things it uses. Waiting until the server listens keeps Connect from being refused.
TEST(FeOptionsModel, AFailingRequestIsShownAndTheNextIsSent) {
    const auto port = korv_e2e::FreeLoopbackPort();
    korv_e2e::KorvhostProcess server(korv_e2e::KorvhostProcess::ServerArguments(port, korv_e2e::WireOrder::Network));
    ASSERT_TRUE(server.WaitUntilListening());
    IniLines file(OptionLines("single", "6", "Default", "Default"));
    RecordingShell shell;
    TServerInterface link(shell, file.Ini(), "", "127.0.0.1", 10, false, port);
    ASSERT_TRUE(link.Connect());
    // The middle request shows that sending went on after the failure: the final query can answer
    // 7 only if "setprecision 7" was carried out.
    SendOptionRequests(link, shell, {"setprecision x", "setprecision 7", "getprecision"});
    EXPECT_EQ(link.GetLastAnswer().substr(0, 1), "7");
    // One non-empty entry is enough, so neither the wording nor the number of messages is fixed
    // here.
    bool shown = false;
    for (const auto& error : shell.errors) shown = shown || !error.empty();
    EXPECT_TRUE(shown);
}

}  // namespace
