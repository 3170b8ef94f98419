/*
 * Checks the Korvane.ini in the data folder against the code that reads it: menus and tool bar,
 * operation sections, option defaults and the commands meant for the server. Each test loads its
 * own TInitFile, and two of them walk the section list that OperationSections builds from the raw
 * lines. The last test starts a real korvhost process and compares the file's commands with the
 * server's own help answer; the others need no server.
 */
#include <gtest/gtest.h>

#include <set>

#include "frontend/core/app/operation.h"
#include "frontend/core/config/init_file.h"
#include "frontend/core/dialogs/options_model.h"
#include "frontend/core/dialogs/param_form.h"
#include "frontend/core/link/server_interface.h"
#include "frontend/core/menus/menu_state.h"
#include "frontend/core/util/words.h"
#include "tests/e2e/fixture/korvhost_process.h"
#include "tests/frontend/core/recording_shell.h"
#include "tests/support/run_folders.h"

namespace {

using namespace Korvane;
using fe_test::RecordingShell;
using Strings = std::vector<std::string>;

// The operation sections: every section with a command key, by name.
Strings OperationSections(const TInitFile& ini) {
    Strings names;
    for (int i = 0; i < ini.LineCount(); ++i) {
        const std::string& line = ini.GetLine(i);
        // The size test comes first, so front and back are not called on an empty line; it also
        // drops a bare "[]", whose size is exactly 2.
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            const std::string name = line.substr(1, line.size() - 2);
            // FindItem gives a negative index when the key is absent, so sections without a
            // command stay out of the list.
            if (ini.FindItem(name, "command") >= 0) names.push_back(name);
        }
    }
    return names;
}

// Plays a user who accepts the form unchanged, so whatever the form holds comes from the ini file
// and the ParamContext.
class DialogThatConfirms : public ParamViews {
public:
    bool ShowModal(ParamForm&) override { return true; }
};

TEST(FeShippedIni, MenusAndToolBarInstallWithoutComplaint) {
    TInitFile ini(korv_test::DataFolder(), "Korvane.ini");
    RecordingShell shell;
    MenuModel model(shell);
    ini.InstallMenus(model);
    MenuState state(shell, model);
    state.InstallToolBar(ini);
    EXPECT_TRUE(shell.events.empty());
    // This count and the next depend on the shipped file, so adding or removing a tool there means
    // changing them here.
    EXPECT_EQ(state.ToolButtons().size(), 7u);
    EXPECT_EQ(MenuState::WidgetTools(ini).size(), 6u);
    for (const char* menu : {"FileMenu", "ImageMathMenu", "GeometryMenu", "SyntheticMenu", "PointMenu", "FilterMenu",
                             "EdgeDetectionMenu", "BinaryMorphologyMenu", "SegmentationMenu", "AnalyseMenu",
                             "LabelMenu", "ColorMenu", "ComplexMenu"}) {
        EXPECT_FALSE(model.ItemsOfMenu(menu).empty()) << menu;
    }
}

// A key's line is the first line of the section holding the key's text, so a caption or a
// parameter line holding another key's text would be read as that key.
TEST(FeShippedIni, EveryOperationSectionReadsAsWritten) {
    TInitFile ini(korv_test::DataFolder(), "Korvane.ini");
    const Strings sections = OperationSections(ini);
    // Without this guard a file that failed to load would give an empty list, and the loop below
    // would pass without checking anything.
    ASSERT_GT(sections.size(), 100u);
    // The result words accepted in the file; a section that uses a new word fails until it is
    // added here.
    const std::set<std::string> results = {"image",          "box",       "circle",     "circles",
                                           "line",           "polarline", "polarlines", "2ndimage",
                                           "3rdimage",       "4thimage",  "2nd3rdimage", "2nd3rd4thimage",
                                           "bothimages",     "string",    "stringlist", "nothing"};
    for (const auto& section : sections) {
        for (const char* key : {"menu", "caption", "help", "shortcut", "class", "command", "paramform", "source",
                                "result", "script"}) {
            const int line = ini.FindItem(section, key);
            if (line >= 0) {
                // rfind with position 0 can match only at the start of the line. For the key
                // "help" a found line "caption=help me" gives npos instead of 0 and fails.
                EXPECT_EQ(ini.GetLine(line).rfind(std::string(key) + "=", 0), 0u) << section << " " << key;
            }
        }
        EXPECT_NE(ParamFormActionOf(ini, section), ParamFormAction::Invalid) << section;
        if (ini.FindItem(section, "result") >= 0) {
            EXPECT_TRUE(results.contains(ini.ReadString(section, "result"))) << section;
        }
        // Only VarParam sections go on to ShowParamForm; the checks above apply to the others too.
        if (ParamFormActionOf(ini, section) != ParamFormAction::VarParam) continue;
        RecordingShell shell;
        DialogThatConfirms dialog;
        ParamContext context;
        context.activeImage = "a";
        context.secondImage = "b";
        // Gives a predictable new name without asking a server: the base "a" becomes "a_1".
        context.newImageName = [](const std::string& base) { return base + "_1"; };
        std::string values;
        EXPECT_TRUE(ShowParamForm(shell, dialog, ini, section, context, values)) << section;
        EXPECT_TRUE(shell.errors.empty()) << section << ": " << (shell.errors.empty() ? "" : shell.errors[0]);
    }
}

TEST(FeShippedIni, OptionsLoadWithTheServerDefaults) {
    TInitFile ini(korv_test::DataFolder(), "Korvane.ini");
    OptionsModel options;
    options.Load(ini);
    EXPECT_EQ(options.Selected("imagecreation"), "new");
    EXPECT_EQ(options.Control("imagecreation").combo.items[1], "inplace");
    // Only the display limits and channel settings differ from what a fresh server holds.
    EXPECT_EQ(options.ApplyToServerRequests(),
              (Strings{"setmaxheightdisplayimage 1024", "setmaxwidthdisplayimage 1280", "setmcdisplay Raw",
                       "setmgrayscalemapping 0"}));
}

// Every command the file sends is one the server knows.
TEST(FeShippedIni, EveryOperationCommandIsInTheServersHelpList) {
    TInitFile ini(korv_test::DataFolder(), "Korvane.ini");
    const auto port = korv_e2e::FreeLoopbackPort();
    // The server is told to use network byte order, so the link below passes false for native
    // order; the two have to agree.
    korv_e2e::KorvhostProcess server(korv_e2e::KorvhostProcess::ServerArguments(port, korv_e2e::WireOrder::Network));
    ASSERT_TRUE(server.WaitUntilListening());
    RecordingShell shell;
    TServerInterface link(shell, ini, "", "127.0.0.1", 10, false, port);
    ASSERT_TRUE(link.Connect());
    std::string answer;
    link.ExecCmd("help *", false, answer);
    std::set<std::string> known;
    for (const auto& word : WordsToStringList(answer)) known.insert(word);
    // Guards against a short or empty help answer, which would otherwise show up as a long list of
    // unknown commands.
    ASSERT_GT(known.size(), 100u);
    for (const auto& section : OperationSections(ini)) {
        // Only the first word is looked up, because a command entry may carry arguments after it.
        const std::string command = GetFirstWord(ini.ReadString(section, "command"));
        EXPECT_TRUE(known.contains(command)) << section << ": " << command;
    }
    // The requests the options send at a connection are accepted too.
    OptionsModel options;
    options.Load(ini);
    for (const auto& request : options.ApplyToServerRequests()) {
        EXPECT_NO_THROW(link.ExecCmd(request, true, answer)) << request;
    }
}

}  // namespace
