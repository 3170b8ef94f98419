/*
 * Checks the options dialog from ini text to outgoing requests. A helper writes an options
 * section, and a window struct loads it into a model and dialog whose send callback appends to a
 * list, so the tests compare exact request lines. They cover what a connection sends, what each
 * edit sends at once, and how two switches are signalled and written back to the file. The last
 * test replaces the recorder with a real server process and reads a setting back over the link.
 */
#include "frontend/qt/dialogs/options_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include "frontend/core/link/server_interface.h"
#include "tests/e2e/fixture/korvhost_process.h"
#include "tests/frontend/core/ini_lines.h"
#include "tests/frontend/core/recording_shell.h"
#include "tests/frontend/qt/dialogs/dialog_driver.h"

namespace {

using namespace Korvane;
using fe_test::IniLines;
using Strings = std::vector<std::string>;

// The first word of an option line is its current value, and the words after it are the choices
// or, for numbers, the lower and upper bound. With precision "6" the line reads "precision=6 1
// 17": value 6, range 1 to 17. Only the three options passed in vary between tests.
Strings OptionsFile(const std::string& timer, const std::string& precision, const std::string& byteLut) {
    return {"[options]",
            "imagecreation=new new inplace",
            "reducefactor=1 1 64",
            "maxheightimage=600",
            "maxwidthimage=800",
            "mcDisplay=Raw Raw GrayScale RGB",
            "mcGrayMapping=1",
            "printscale=10 1 20",
            "timer=" + timer + " accumulate single",
            "stayontop=none",
            "precision=" + precision + " 1 17",
            "serverlog=log log nolog",
            "toolbox=on on off",
            "byte8lut=" + byteLut + " Default Stretch Binary",
            "floatlut=Default Default FloatLinear FloatLog",
            "",
            "[version]",
            "version=V3.47",
            ""};
}

// The options window over a file, recording every request it sends.
struct OptionsWindow {
    explicit OptionsWindow(const Strings& lines)
        : file(lines), dialog(model, file.Ini(), [this](const Strings& r) { sent.insert(sent.end(), r.begin(), r.end()); }) {
        // The controls hold the file's values only after this call, so a test gets a window that
        // is ready to edit or apply.
        dialog.Load();
    }
    // Members are built in this order and destroyed in reverse. The dialog takes the model and the
    // file's ini, and its callback writes to the sent list, so it must stay last.
    IniLines file;
    OptionsModel model;
    Strings sent;
    KorvaneQt::OptionsDialog dialog;
};

TEST(OptionsDialogTest, AConnectionGetsOnlyWhatDiffersFromTheDefaults) {
    // Expected in both cases, whatever the three varied options hold.
    const Strings always = {"setmaxheightdisplayimage 600", "setmaxwidthdisplayimage 800", "setmcdisplay Raw",
                            "setmgrayscalemapping 1"};
    struct Case {
        const char* timer;
        const char* precision;
        const char* byteLut;
        Strings more;
    };
    // The values single, 6 and Default count as the defaults, so the first case adds nothing. The
    // second changes all three and expects one line for each. The order matters because the lists
    // are compared element by element.
    const Case cases[] = {
        {"single", "6", "Default", {}},
        {"accumulate", "8", "Binary", {"timer accumulate", "setprecision 8", "setdefaultlut ByteImage Binary"}},
    };
    for (const auto& c : cases) {
        OptionsWindow window(OptionsFile(c.timer, c.precision, c.byteLut));
        EXPECT_TRUE(window.sent.empty()) << "loading sends nothing";
        EXPECT_EQ(static_cast<QLineEdit*>(window.dialog.Control("maxheightimage"))->text(), "600");
        window.dialog.ApplyToServer();
        Strings expected = always;
        expected.insert(expected.end(), c.more.begin(), c.more.end());
        EXPECT_EQ(window.sent, expected) << c.timer << c.precision << c.byteLut;
    }
}

TEST(OptionsDialogTest, ChangesByTheUserSendTheirLineAtOnce) {
    OptionsWindow window(OptionsFile("single", "6", "Default"));
    window.dialog.show();
    qt_dialog_test::SaveScreenshot(window.dialog, "options_dialog.png");
    auto* byteLut = static_cast<QComboBox*>(window.dialog.Control("byte8lut"));
    // Choosing by text keeps the test independent of the position of an entry.
    byteLut->setCurrentIndex(byteLut->findText("Binary"));
    auto* height = static_cast<QLineEdit*>(window.dialog.Control("maxheightimage"));
    // With the old text selected, the first key replaces "600". Each key then sends its own line,
    // first 4 and then 48.
    height->selectAll();
    QTest::keyClicks(height, "48");
    auto* precision = static_cast<QSpinBox*>(window.dialog.Control("precision"));
    precision->setValue(9);
    // The line "10 1 20" allows 1 to 20, so 30 ends up as 20 in the model.
    static_cast<QSpinBox*>(window.dialog.Control("printscale"))->setValue(30);  // clamped, sends nothing
    EXPECT_EQ(window.sent, (Strings{"setdefaultlut ByteImage Binary", "setmaxheightdisplayimage 4",
                                    "setmaxheightdisplayimage 48", "setprecision 9"}));
    EXPECT_EQ(window.model.Control("printscale").spin.value, 20);
    EXPECT_FALSE(window.dialog.Control("stayontop")->isVisibleTo(&window.dialog));  // its line is "none"

    // The call returns the index that was selected before, which lets a caller switch for a while
    // and then restore it. Index 1 is "inplace" among the choices "new inplace". Neither call
    // sends a request, so the count stays at four.
    const int previous = window.dialog.SetImageCreation(1);
    EXPECT_EQ(static_cast<QComboBox*>(window.dialog.Control("imagecreation"))->currentText(), "inplace");
    window.dialog.SetImageCreation(previous);
    EXPECT_EQ(window.model.Selected("imagecreation"), "new");
    EXPECT_EQ(window.sent.size(), 4u);
}

TEST(OptionsDialogTest, TheLogAndToolBoxSwitchesReachTheMainWindow) {
    OptionsWindow window(OptionsFile("single", "6", "Default"));
    QSignalSpy log(&window.dialog, &KorvaneQt::OptionsDialog::serverLogSwitched);
    QSignalSpy tools(&window.dialog, &KorvaneQt::OptionsDialog::toolBoxSwitched);
    QSignalSpy saved(&window.dialog, &KorvaneQt::OptionsDialog::saved);
    window.dialog.show();
    auto* serverLog = static_cast<QComboBox*>(window.dialog.Control("serverlog"));
    serverLog->setCurrentIndex(serverLog->findText("nolog"));
    ASSERT_EQ(log.count(), 1);
    EXPECT_FALSE(log.at(0).at(0).toBool());
    EXPECT_TRUE(window.dialog.isVisible());
    // This edit is here to show that closing through the tool box switch saves the other options
    // too.
    static_cast<QSpinBox*>(window.dialog.Control("precision"))->setValue(8);

    // "off" hides the tool bar, saves every option and closes the window.
    auto* toolBox = static_cast<QComboBox*>(window.dialog.Control("toolbox"));
    toolBox->setCurrentIndex(toolBox->findText("off"));
    ASSERT_EQ(tools.count(), 1);
    EXPECT_FALSE(tools.at(0).at(0).toBool());
    EXPECT_EQ(saved.count(), 1);
    EXPECT_FALSE(window.dialog.isVisible());
    // Saving replaces only the first word. The choices behind it stay, so "on on off" becomes "off
    // on off".
    EXPECT_EQ(window.file.Ini().ReadString("options", "toolbox"), "off on off");
    EXPECT_EQ(window.file.Ini().ReadString("options", "serverlog"), "nolog log nolog");
    EXPECT_EQ(window.file.Ini().ReadString("options", "precision"), "8 1 17");
}

TEST(OptionsDialogTest, AfterAConnectionTheServerHasTheDifferingSettings) {
    // The server and the link must be given the same port, and the link may connect only once the
    // server is listening.
    const auto port = korv_e2e::FreeLoopbackPort();
    korv_e2e::KorvhostProcess server(korv_e2e::KorvhostProcess::ServerArguments(port, korv_e2e::WireOrder::Network));
    ASSERT_TRUE(server.WaitUntilListening()) << server.WaitForExit();
    IniLines file(OptionsFile("single", "8", "Default"));
    fe_test::RecordingShell shell;
    TServerInterface link(shell, file.Ini(), "", "127.0.0.1", 10, false, port);
    ASSERT_TRUE(link.Connect());
    OptionsModel model;
    // Requests go to the live link here instead of a list, with the shell collecting errors.
    KorvaneQt::OptionsDialog dialog(model, file.Ini(),
                                    [&](const Strings& requests) { SendOptionRequests(link, shell, requests); });
    dialog.Load();
    dialog.ApplyToServer();
    std::string answer;
    // Asking the server itself shows that the differing precision of 8 arrived, not merely that a
    // line was sent.
    link.ExecCmd("getprecision", false, answer);
    EXPECT_EQ(answer.substr(0, 1), "8");
    for (const auto& error : shell.errors) EXPECT_EQ(error, "");
}

}  // namespace
