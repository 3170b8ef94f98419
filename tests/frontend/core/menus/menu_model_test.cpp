/*
 * Loads small INI texts through InstallMenus into a MenuModel and checks where each section ends
 * up. The model reports through the shell it is built on, so a menu name it doesn't know shows up
 * as a box in the recording shell, while a bad section name leaves InstallMenus as an exception.
 * Each case gets its own shell and model, since component names and recorded events pile up in
 * them.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "frontend/core/menus/menu_model.h"
#include "tests/frontend/core/ini_lines.h"
#include "tests/frontend/core/recording_shell.h"

namespace {

using Korvane::MenuModel;
using fe_test::IniLines;
using fe_test::RecordingShell;
using Strings = std::vector<std::string>;

Strings NamesOf(const std::vector<const Korvane::MenuItemState*>& items) {
    Strings names;
    for (const auto* item : items) names.push_back(item->spec.name);
    return names;
}

TEST(FeMenuModel, SectionsBecomeItemsOfTheirMenuAndClass) {
    // The menu= line below the commented header must neither move zoom nor make an item:
    // FilterMenu ends up with median alone.
    IniLines file({"[zoom]", "menu=GeometryMenu", "caption=&Zoom", "help=12", "shortcut=Ctrl+Z", "class=NumImage",
                   "command=zoom", "", "// [commented]", "menu=FilterMenu", "", "[median]", "menu=FilterMenu",
                   "caption=Median", "class=OrdImage", "", "[mirror]", "menu=GeometryMenu", "caption=Mirror",
                   "class=Unknown", "", "[nomenu]", "caption=Not shown", ""});
    RecordingShell shell;
    MenuModel model(shell);
    file.Ini().InstallMenus(model);

    EXPECT_EQ(NamesOf(model.ItemsOfMenu("GeometryMenu")), (Strings{"zoom", "mirror"}));
    EXPECT_EQ(NamesOf(model.ItemsOfMenu("FilterMenu")), (Strings{"median"}));
    // NumImage is list 1 and OrdImage list 2; a class name that is not known, like mirror's, falls
    // back to list 0.
    ASSERT_EQ(model.ClassList(1).size(), 1u);
    EXPECT_EQ(model.ClassList(1)[0]->spec.name, "zoom");
    EXPECT_EQ(model.ClassList(2)[0]->spec.name, "median");
    EXPECT_EQ(model.ClassList(0)[0]->spec.name, "mirror");
    EXPECT_TRUE(model.ClassList(10).empty());
    const auto* zoom = model.FindItem("zoom");
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->spec.caption, "&Zoom");
    EXPECT_EQ(zoom->spec.helpContext, 12);
    EXPECT_EQ(zoom->spec.shortcut, "Ctrl+Z");
    // A section without a menu key makes no item and no message, whereas an empty menu= is
    // reported, as the next test shows.
    EXPECT_EQ(model.FindItem("nomenu"), nullptr);
    // The lookup leaves out the & of the caption and stays within the named menu.
    EXPECT_EQ(model.FindMenuItemByCaption("GeometryMenu", "Zoom"), zoom);
    EXPECT_EQ(model.FindMenuItemByCaption("FilterMenu", "Zoom"), nullptr);
    EXPECT_TRUE(shell.events.empty());
}

TEST(FeMenuModel, AnUnknownMenuIsReportedAndTheItemStaysInItsClassOnly) {
    // Menu names are compared with case.
    for (const std::string menu : {"NoSuchMenu", "geometrymenu", ""}) {
        IniLines file({"[thing]", "menu=" + menu, "class=IntImage", ""});
        RecordingShell shell;
        MenuModel model(shell);
        file.Ini().InstallMenus(model);
        EXPECT_EQ(shell.Of("box"), (Strings{"Korvane: Menu name: " + menu + " not found"})) << menu;
        ASSERT_EQ(model.ClassList(3).size(), 1u);
        EXPECT_TRUE(model.ItemsOfMenu(menu).empty());
    }
}

TEST(FeMenuModel, SectionNamesMustBeValidAndUniqueComponentNames) {
    struct Case {
        Strings lines;
        const char* error;
    };
    // dup is refused although its second section names another menu: names are unique over the
    // whole model.
    const Case cases[] = {
        {{"[1st]", "menu=FileMenu", ""}, "'1st' is not a valid component name"},
        {{"[two words]", "menu=FileMenu", ""}, "'two words' is not a valid component name"},
        {{"[a-b]", "menu=FileMenu", ""}, "'a-b' is not a valid component name"},
        {{"[dup]", "menu=FileMenu", "", "[dup]", "menu=FilterMenu", ""}, "A component named dup already exists"},
    };
    for (const auto& c : cases) {
        IniLines file(c.lines);
        RecordingShell shell;
        MenuModel model(shell);
        try {
            file.Ini().InstallMenus(model);
            // Reached only when InstallMenus returns, so a name that is wrongly accepted fails
            // here.
            ADD_FAILURE() << c.error;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
}

}  // namespace
