/*
 * Drives a MenuState through window changes, locking and tool bar loading, and reads the result
 * from three places: the items in the MenuModel, the fixed items and the tool buttons.
 * InstallMenus has to run before InstallToolBar, because a tool bar line finds its item by menu
 * and caption. After that, an activation switches the items by their class, and the buttons follow
 * the items they point to. StateFixture bundles this set-up and turns the flags into sets, so a
 * comparison also notices what should be off.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "frontend/core/menus/dialog_windows.h"
#include "frontend/core/menus/menu_state.h"
#include "tests/frontend/core/ini_lines.h"
#include "tests/frontend/core/recording_shell.h"

namespace {

using namespace Korvane;
using fe_test::IniLines;
using fe_test::RecordingShell;
using F = FixedItem;
using Strings = std::vector<std::string>;

// One item of each class 0..9, on the Operator menu, and a tool bar over some of them.
Strings MenuStateLines() {
    // The position in this list is the class number, so item N lands in ClassList(N).
    const char* classes[] = {"None",     "NumImage", "OrdImage", "IntImage",     "FloatImage",
                             "RGBImage", "HSVImage", "YUVImage", "ComplexImage", "Script"};
    Strings lines;
    for (int c = 0; c < 10; ++c) {
        const std::string n = std::to_string(c);
        lines.insert(lines.end(), {"[item" + n + "]", "menu=OperatorMenu", "caption=Item &" + n,
                                   std::string("class=") + classes[c], ""});
    }
    // A line holds the menu and the caption without its &. Two of the six lines name nothing that
    // exists, which leaves four buttons.
    lines.insert(lines.end(), {"[toolbox]", "OperatorMenu Item 3", "Separator", "OperatorMenu Item 4",
                               "OperatorMenu Missing", "NoMenu Item 1", "OperatorMenu Item 0", ""});
    return lines;
}

struct StateFixture {
    StateFixture() : file(MenuStateLines()), model(shell), state(shell, model) {
        file.Ini().InstallMenus(model);
        state.InstallToolBar(file.Ini());
    }
    // The classes whose items are enabled.
    std::set<int> EnabledClasses() const {
        std::set<int> classes;
        for (int c = 0; c < MenuModel::kClassLists; ++c) {
            for (const auto* item : model.ClassList(c)) {
                if (item->enabled) classes.insert(c);
            }
        }
        return classes;
    }
    // The items of a rule's set that are offered at all (their window is built).
    static std::set<F> Offered(std::set<F> items) {
        // Filtering the expected set rather than the result lets the tables below state the full
        // rule even where a window is not offered.
        std::erase_if(items, [](F item) { return !MenuState::Available(item); });
        return items;
    }
    std::set<F> EnabledFixed() const {
        std::set<F> items;
        // Only the items in kAnalyse are looked at; a fixed item missing there, such as
        // OperatorMenu, has to be checked by itself.
        for (const F f : kAnalyse) {
            if (state.Enabled(f)) items.insert(f);
        }
        return items;
    }
    static constexpr F kAnalyse[] = {F::Histogram,
                                     F::HistogramRoi,
                                     F::Pixels,
                                     F::Attributes,
                                     F::Edit,
                                     F::ThresholdTool,
                                     F::OpticalCorrectionTool,
                                     F::FishEyeTool,
                                     F::ScriptMenu,
                                     F::ClassifierMenu,
                                     F::GeneticAlgorithmMenu,
                                     F::ClassFeatureSetMenu,
                                     F::ClassImageSetMenu,
                                     F::ClassLexiconMenu,
                                     F::PatternMatchingMenu,
                                     F::WidgetToolsMenu,
                                     F::MCViewer,
                                     F::MosaicViewer};
    // Members are built in this order: the model takes the shell and the state takes both, so
    // neither may move below its user.
    IniLines file;
    RecordingShell shell;
    MenuModel model;
    MenuState state;
};

TEST(FeMenuState, ActivatingAnImageWindowEnablesTheMenusOfItsType) {
    const std::set<F> num = {F::Attributes, F::Edit, F::OpticalCorrectionTool, F::FishEyeTool,
                             F::WidgetToolsMenu, F::MCViewer, F::MosaicViewer};
    auto with = [&](std::initializer_list<F> more) {
        auto items = num;
        items.insert(more);
        return items;
    };
    struct Case {
        const char* type;
        std::set<int> classes;
        std::set<F> fixed;
    };
    // Classes overlap: ByteImage turns on NumImage (1), OrdImage (2) and IntImage (3), while
    // ComplexFloatImage gets NumImage (1) and its own 8, but not OrdImage. Class 0 is on in every
    // row, even for a type that is not known.
    const Case cases[] = {
        {"ByteImage", {0, 1, 2, 3}, with({F::Histogram, F::HistogramRoi, F::Pixels, F::ThresholdTool, F::PatternMatchingMenu})},
        {"Int32Image", {0, 1, 2, 3}, with({F::Histogram, F::HistogramRoi, F::Pixels, F::ThresholdTool, F::PatternMatchingMenu})},
        {"DoubleImage", {0, 1, 2, 4}, with({F::Pixels})},
        {"FloatImage", {0, 1, 2, 4}, with({F::Pixels})},
        {"ComplexFloatImage", {0, 1, 8}, num},
        {"RGB161616Image", {0, 1, 5}, with({F::ThresholdTool})},
        {"HSV888Image", {0, 1, 6}, with({F::ThresholdTool})},
        {"YUV888Image", {0, 1, 7}, with({F::ThresholdTool})},
        {"NoSuchImage", {0}, {}},
    };
    for (const auto& c : cases) {
        StateFixture f;
        // The script window turns on all ten classes and ScriptMenu, so a row passes only if the
        // image window also switches off what isn't its own.
        f.state.ActivateScriptWindow();  // whatever was on before
        f.state.ActivateImageWindow(c.type);
        EXPECT_EQ(f.EnabledClasses(), c.classes) << c.type;
        EXPECT_EQ(f.EnabledFixed(), StateFixture::Offered(c.fixed)) << c.type;
    }
}

// The items of the tool dialogs' windows follow the menu rules like every other item, and so
// do their tool bar buttons.
TEST(FeMenuState, ItemsOfTheToolDialogsFollowTheRules) {
    // The paramforms of meanfilter and conv have a dialog window, that of blur has none. Mean
    // becomes button 0 and Blur button 1.
    IniLines file({"[meanfilter]", "menu=FilterMenu", "caption=&Mean", "class=IntImage", "paramform=rank", "",
                   "[conv]", "menu=FilterMenu", "caption=&Conv", "class=FloatImage", "paramform=convolution", "",
                   "[blur]", "menu=FilterMenu", "caption=&Blur", "class=IntImage", "paramform=varparam", "",
                   "[toolbox]", "FilterMenu Mean", "FilterMenu Blur", ""});
    RecordingShell shell;
    MenuModel model(shell);
    MenuState state(shell, model);
    file.Ini().InstallMenus(model);
    state.InstallToolBar(file.Ini());
    MenuItemState* mean = model.FindItem("meanfilter");
    MenuItemState* conv = model.FindItem("conv");
    ASSERT_TRUE(mean && conv);
    // available is already set after installation and is separate from enabled: conv is available
    // here and still off for the ByteImage below.
    EXPECT_TRUE(mean->available);
    EXPECT_TRUE(conv->available);
    // ByteImage covers class 3 but not 4, and FloatImage the reverse, so mean and conv swap.
    state.ActivateImageWindow("ByteImage");
    EXPECT_TRUE(mean->enabled);
    EXPECT_FALSE(conv->enabled);
    EXPECT_TRUE(state.ToolButtons()[0].enabled);
    for (const F item : {F::Histogram, F::HistogramRoi, F::Pixels, F::Edit, F::ThresholdTool,
                         F::OpticalCorrectionTool, F::FishEyeTool}) {
        EXPECT_TRUE(MenuState::Available(item));
        EXPECT_TRUE(state.Enabled(item));
    }
    state.ActivateImageWindow("FloatImage");
    EXPECT_FALSE(mean->enabled);
    EXPECT_TRUE(conv->enabled);
    EXPECT_FALSE(state.ToolButtons()[0].enabled);
    EXPECT_FALSE(state.Enabled(F::ThresholdTool));
    EXPECT_TRUE(state.Enabled(F::Pixels));
    // The items a paramform opens a dialog for, and the analyse items.
    EXPECT_EQ(WindowOfParamForm("rank"), DialogWindow::Ranking);
    EXPECT_EQ(WindowOfParamForm("grayscaleblobanalyse"), DialogWindow::GreyScaleBlobAnalysis);
    EXPECT_EQ(WindowOfParamForm("varparam"), DialogWindow::None);
    EXPECT_EQ(WindowOfFixedItem(F::Pixels), DialogWindow::Pixels);
    EXPECT_EQ(WindowOfFixedItem(F::Attributes), DialogWindow::None);
}

TEST(FeMenuState, AScriptWindowEnablesEveryClassAndTheScriptMenus) {
    StateFixture f;
    f.state.ActivateScriptWindow();
    EXPECT_EQ(f.EnabledClasses(), (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Compared without Offered, so all seven have to be on. Items that need an image, such as
    // Histogram, are off, while PatternMatchingMenu is on both here and for integer images.
    EXPECT_EQ(f.EnabledFixed(), (std::set<F>{F::ScriptMenu, F::ClassifierMenu, F::GeneticAlgorithmMenu,
                                             F::ClassFeatureSetMenu, F::ClassImageSetMenu, F::ClassLexiconMenu,
                                             F::PatternMatchingMenu}));
}

TEST(FeMenuState, TheLockKeepsEverythingDisabledUntilUnlocked) {
    StateFixture f;
    f.state.ActivateImageWindow("ByteImage");
    f.state.LockMenus();
    f.state.ActivateImageWindow("ByteImage");
    EXPECT_EQ(f.EnabledClasses(), (std::set<int>{0}));
    EXPECT_TRUE(f.EnabledFixed().empty());
    for (const F menu : {F::OperatorMenu, F::CameraMenu, F::ServerMenu, F::OptionsMenu, F::WindowMenu}) {
        EXPECT_FALSE(f.state.Enabled(menu));
    }
    EXPECT_TRUE(f.state.Enabled(F::User1Menu));
    EXPECT_TRUE(f.state.Enabled(F::OpenCLMenu));
    // The buttons do not simply copy their items here: Item 0 is still on in the model, yet its
    // button is off, and so is the separator.
    for (const auto& button : f.state.ToolButtons()) EXPECT_FALSE(button.enabled);

    f.state.UnlockMenus();
    EXPECT_FALSE(f.state.Locked());
    // Unlocking doesn't go back to the ByteImage set {0, 1, 2, 3}; all ten classes come on.
    EXPECT_EQ(f.EnabledClasses(), (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(f.state.Enabled(F::OperatorMenu));
}

TEST(FeMenuState, TheToolBarKeepsTheLineOrderAndFollowsItsItems) {
    StateFixture f;
    const auto& buttons = f.state.ToolButtons();
    ASSERT_EQ(buttons.size(), 4u);
    EXPECT_EQ(buttons[0].caption, "Item 3");
    // A separator has no item, so code that walks the buttons must test item before using it.
    EXPECT_EQ(buttons[1].item, nullptr);
    EXPECT_EQ(buttons[1].caption, "");
    EXPECT_EQ(buttons[2].caption, "Item 4");
    EXPECT_EQ(buttons[3].caption, "Item 0");
    // Reported from the last line to the first, as the bar is built.
    EXPECT_EQ(f.shell.Of("box"), (Strings{"Korvane: Menu name: NoMenu not found",
                                          "Korvane: toolbox initialisation error: NoMenu Item 1 not found",
                                          "Korvane: toolbox initialisation error: OperatorMenu Missing not found"}));
    // NoMenu gives two boxes, one for the menu and one for the line, and Missing only one. Two
    // lines fail, but errors holds a single entry.
    EXPECT_EQ(f.shell.errors, (Strings{"tool not found"}));

    f.state.ActivateImageWindow("FloatImage");
    EXPECT_FALSE(buttons[0].enabled);  // an IntImage item
    EXPECT_TRUE(buttons[1].enabled);   // a separator
    EXPECT_TRUE(buttons[2].enabled);
    EXPECT_TRUE(buttons[3].enabled);
}

TEST(FeMenuState, WidgetToolsComeFromTheirSection) {
    // The blank line ends the section, so Later is not read.
    IniLines file({"[widgettools]", "Grid GridTool", "Lines LineTool", "Odd NoTool", "", "Later CircleTool"});
    const auto tools = MenuState::WidgetTools(file.Ini());
    ASSERT_EQ(tools.size(), 3u);
    EXPECT_EQ(tools[0].caption, "Grid");
    EXPECT_EQ(tools[0].tag, 1);
    EXPECT_EQ(tools[1].tag, 6);
    // An unknown tool name keeps its entry and gets tag 0.
    EXPECT_EQ(tools[2].tag, 0);
    EXPECT_EQ(tools[0].helpContext, 182);
    IniLines none({"[other]", ""});
    EXPECT_TRUE(MenuState::WidgetTools(none.Ini()).empty());
}

}  // namespace
