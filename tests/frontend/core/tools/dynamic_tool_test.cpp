// The dynamic tool: rows built from a tool's paramform lines, the copy and command of a run, the
// defaults written back, and the definitions it refuses.

#include "frontend/core/tools/dynamic_tool.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/frontend/core/tools/tool_fixture.h"

namespace {

using namespace Korvane;
using Strings = std::vector<std::string>;
using DynamicToolTest = fe_tools_test::ToolSuite;

Strings ToolIni() {
    Strings lines = {"[dynamictool]", "tools=Blur Blur Spread Broken Big Second", "",
                     "[blur]", "help=5", "command=countpixels", "paramform",
                     "selectedimage Image", "spinedit Low 10 0 100", "editbox High 200", "", "[spread]",
                     "command=countpixels", "paramform", "selectedimage Image", "editbox Range 1",
                     "combobox Mode a a b", "checklistbox Extra | x y", "", "[broken]", "command=countpixels",
                     "paramform", "selectedimage Image", "slider Bad 1", "", "[second]", "command=countpixels",
                     "paramform", "2ndselected Other", "", "[big]", "command=countpixels", "paramform"};
    for (int i = 0; i < 24; ++i) lines.push_back("editbox E" + std::to_string(i) + " 1");
    lines.push_back("checklistbox Last | a");
    lines.push_back("");
    return lines;
}

TEST_F(DynamicToolTest, BlurCopiesTheImageRunsItsCommandAndKeepsTheValues) {
    auto desktop = Desktop(ToolIni());
    desktop->Exec("create img ByteImage 4 4");
    desktop->Exec("setallpixels img 50");
    ImageWindowModel& window = desktop->Show("img");
    DynamicTool tool(*desktop);
    tool.Start(window);
    EXPECT_EQ(tool.Tools().text, "Blur");
    EXPECT_EQ(tool.ImageName(), "img");
    desktop->Requests();
    tool.StartClicked();
    EXPECT_FALSE(tool.StartEnabled());
    EXPECT_EQ(tool.HelpContext(), 5);
    ASSERT_EQ(tool.Rows().size(), 3u);
    EXPECT_EQ(tool.Rows()[0].text, "img");
    Strings sent = desktop->Requests();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(Strings(sent.begin(), sent.begin() + 2), (Strings{"copy img Blur_img", "countpixels img 10 200"}));
    EXPECT_EQ(desktop->shown, Strings{"Blur_img activated"});
    // The command's answer in the status panel.
    const auto& statuses = desktop->shell.statuses;
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "16"), statuses.end());
    // A spin edit value typed above its maximum is set back to it; the values become defaults.
    tool.SpinEdited(1, 300);
    EXPECT_EQ(tool.Rows()[1].value, 100);
    tool.Rows()[2].text = "150";
    tool.Run();
    sent = desktop->Requests();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(Strings(sent.begin(), sent.begin() + 2), (Strings{"copy img Blur_img", "countpixels img 100 150"}));
    TInitFile& ini = desktop->Ini();
    EXPECT_EQ(ini.GetLine(8), "spinedit Low 100 0 100");
    EXPECT_EQ(ini.GetLine(9), "editbox High 150");
    EXPECT_EQ(ini.GetLine(7), "selectedimage Image");
    // A value with blanks is sent as several words; the defaults shift by them.
    tool.Rows()[2].text = "150 9";
    EXPECT_EQ(tool.Values(), "img 100 150 9");
    tool.SaveDefaults("blur", tool.Values());
    EXPECT_EQ(ini.GetLine(9), "editbox High 150");
    tool.DoneClicked();
    EXPECT_EQ(ini.ReadString("dynamictool", "tools"), "Blur Blur Spread Broken Big Second");
}

TEST_F(DynamicToolTest, ChecklistsCombosAndRefusedDefinitions) {
    auto desktop = Desktop(ToolIni());
    desktop->Exec("create dtimg ByteImage 2 2");
    ImageWindowModel& window = desktop->Show("dtimg");
    DynamicTool tool(*desktop);
    tool.Start(window);
    // The command's refusal of these values is the server's; the rows stay.
    EXPECT_THROW(tool.ToolChosen("Spread"), EServerInterface);
    EXPECT_EQ(tool.RowCount(), 7);
    // An empty check list contributes no word; the command's own error is the server's.
    EXPECT_EQ(tool.Values(), "dtimg 1 a");
    tool.Rows()[3].checked = {true, true};
    tool.SaveDefaults("spread", "dtimg 2 b x y");
    TInitFile& ini = desktop->Ini();
    EXPECT_EQ(ini.GetLine(15), "editbox Range 2");
    EXPECT_EQ(ini.GetLine(16), "combobox Mode b a b");
    EXPECT_EQ(ini.GetLine(17), "checklistbox Extra x y | x y");
    // A type it does not know, a missing second image, too many rows, no paramform.
    desktop->shell.errors.clear();
    desktop->Requests();
    tool.ToolChosen("Broken");
    EXPECT_EQ(desktop->Errors(), Strings{"Error in initialisation file: invalid paramtype at line 24 :slider Bad 1"});
    tool.ToolChosen("Second");
    EXPECT_EQ(desktop->Errors().back(), "no 2nd image is selected");
    tool.ToolChosen("Big");
    EXPECT_EQ(desktop->Errors().back(), "Error in initialisation file: more than 25 parameter rows for command: big");
    EXPECT_TRUE(tool.Rows().empty());
    tool.ToolChosen("Nowhere");
    EXPECT_EQ(desktop->Errors().back(), "Error in initialisation file: no paramform found for command: Nowhere");
    EXPECT_TRUE(tool.Rows().empty());
    EXPECT_TRUE(desktop->Requests().empty());
}

}  // namespace
