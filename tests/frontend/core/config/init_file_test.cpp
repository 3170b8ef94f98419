/*
 * Checks how TInitFile finds, reads and rewrites the lines of an initialisation file, and how it
 * turns sections into menu items. The fixture gives each test a temporary folder, and Load writes
 * the given lines there before it builds the object from them. Tests look at changes through Lines
 * or the read calls, and one saves and loads again to see what reached the disk. RecordingMenus
 * takes the place of a menu host, and the mapping of class words to groups needs no file.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "frontend/core/config/init_file.h"

namespace {

using namespace Korvane;
using Strings = std::vector<std::string>;

// An initialisation file written from lines into a folder of its own.
class FeInitFile : public ::testing::Test {
protected:
    // mkdtemp replaces the X letters in place, so the pattern has to be a writable array. The
    // slash is added because file names are appended to folder_ directly.
    void SetUp() override {
        char pattern[] = "/tmp/fe_init_file_XXXXXX";
        folder_ = std::string(mkdtemp(pattern)) + "/";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Binary mode keeps the chosen line ending as it is given. The stream is closed before the
    // object is built, since lines still in its buffer would be missing from the file. A second
    // Load within a test overwrites the first one's file.
    TInitFile Load(const Strings& lines, const std::string& ending = "\n") {
        std::ofstream file(folder_ + "Korvane.ini", std::ios::binary);
        for (const auto& line : lines) file << line << ending;
        file.close();
        return TInitFile(folder_, "Korvane.ini");
    }
    static Strings Lines(const TInitFile& ini) {
        Strings lines;
        for (int i = 0; i < ini.LineCount(); ++i) lines.push_back(ini.GetLine(i));
        return lines;
    }
    std::string folder_;
};

// A key matches anywhere in a line's text, so "key" in [A] stops at "xkey=1" and gives 1, not the
// 2 of the exact line below. A failed lookup of the section or the key gives the text "item not
// found" rather than an error.
TEST_F(FeInitFile, KeysAreFoundByTheirTextWithinTheSection) {
    const TInitFile ini = Load({"[A]", "xkey=1", "key=2", "", "[B]", "key=3", "", "[Options]", "port=1", "",
                                "[C]", "first=a=b", "last=z"});
    struct Case {
        std::string section, key, value;
    };
    const Case cases[] = {
        {"A", "key", "1"},             // the first line holding the key wins
        {"B", "key", "3"},
        {"A", "missing", "item not found"},
        {"options", "port", "item not found"},  // the header is spelled Options
        {"Options", "port", "1"},
        {"C", "first", "a=b"},         // everything behind the first "="
        {"C", "last", "z"},            // the file's last line is still tested
        {"nosuch", "key", "item not found"},
        {"A", "", "item not found"},
    };
    for (const auto& c : cases) EXPECT_EQ(ini.ReadString(c.section, c.key), c.value) << c.section << "/" << c.key;
    EXPECT_EQ(ini.FindSection("options"), -1);
    // Line numbers count from 0 and include the empty lines: the header is the eighth line, hence
    // 7.
    EXPECT_EQ(ini.FindSection("Options"), 7);
}

// A carriage return left on the lines would show up in the values, and the line between the
// sections would no longer be empty and so would not end [A].
TEST_F(FeInitFile, WindowsLineEndsAreLineEnds) {
    const TInitFile ini = Load({"[A]", "key=1", "", "[B]", "key=2"}, "\r\n");
    EXPECT_EQ(ini.ReadString("A", "key"), "1");
    EXPECT_EQ(ini.ReadString("B", "key"), "2");
}

// An existing key is replaced in place, while a new one goes in front of the empty line that ends
// its section. Unlike reading, writing accepts another case of the section name. The steps build
// on each other, so their order decides the final lines: z=3 lands below [new] because the first
// empty line after [tail] is the one appended with [new].
TEST_F(FeInitFile, WritesGoIntoTheSectionOrAppendANewOne) {
    TInitFile ini = Load({"[Options]", "a=1", "", "[tail]", "x=1"});
    ini.WriteString("options", "b", "2");  // written into the section spelled Options
    ini.WriteString("Options", "a", "9");
    ini.WriteString("tail", "y", "2");     // the section runs to the end: before its last line
    ini.WriteString("new", "k", "v");
    // A header without an empty line before it does not end the section above it.
    ini.WriteString("tail", "z", "3");
    EXPECT_EQ(Lines(ini), (Strings{"[Options]", "a=9", "b=2", "", "[tail]", "y=2", "x=1", "[new]", "k=v", "z=3", ""}));
    EXPECT_EQ(ini.ReadString("new", "k"), "v");

    // A section that consists of its header alone has no last line to insert before, so the key
    // follows the header.
    TInitFile last = Load({"[only]"});
    EXPECT_EQ(last.ReadString("only", "k"), "item not found");
    last.WriteString("only", "k", "1");
    EXPECT_EQ(Lines(last), (Strings{"[only]", "k=1"}));
}

// A spin edit is stored as value, minimum and maximum, a combo box as the selected word and then
// its items, a check list as the checked words, "|" and all items. Writing gives the same forms
// back, so a value survives a round trip.
TEST_F(FeInitFile, ControlsReadAndWriteTheirValueForms) {
    TInitFile ini = Load({"[d]", "spin=5 0 100", "empty=", "combo=c a b", "hidden=none a b", "pick=B a b",
                          "list= b | a b c", "nolist=a b", "box=checked", ""});
    SpinEditModel spin;
    ini.ReadSpinEdit(spin, "d", "spin");
    EXPECT_EQ((std::vector<int>{spin.value, spin.minValue, spin.maxValue}), (std::vector<int>{5, 0, 100}));
    // An empty value gives 0 and the widest limits, replacing the 5, 0 and 100 left in the model
    // by the read before.
    ini.ReadSpinEdit(spin, "d", "empty");
    EXPECT_EQ((std::vector<int>{spin.value, spin.minValue, spin.maxValue}), (std::vector<int>{0, -2147483647, 2147483647}));

    ComboBoxModel combo;
    ini.ReadComboBox(combo, "d", "combo");
    EXPECT_EQ(combo.items, (Strings{"a", "b"}));
    EXPECT_EQ(combo.text, "a");  // c is not among the items
    ini.ReadComboBox(combo, "d", "pick");
    // The stored B matches without regard to case and takes the spelling of the item.
    EXPECT_EQ(combo.text, "b");
    ini.ReadComboBox(combo, "d", "hidden");
    EXPECT_FALSE(combo.visible);
    EXPECT_TRUE(combo.items.empty());
    // The text "item not found" is parsed like any value: "item" is the selection, "not" and
    // "found" are the items, and as the selection is not among them the first item is taken.
    ini.ReadComboBox(combo, "d", "missing");
    EXPECT_EQ(combo.items, (Strings{"not", "found"}));
    EXPECT_EQ(combo.text, "not");

    CheckListBoxModel list;
    ini.ReadCheckListBox(list, "d", "list");
    EXPECT_EQ(list.items, (Strings{"a", "b", "c"}));
    EXPECT_EQ(list.checked, (std::vector<bool>{false, true, false}));
    ini.WriteCheckListBox(list, "d", "list");
    EXPECT_EQ(ini.ReadString("d", "list"), " b | a b c");
    ini.ReadCheckListBox(list, "d", "nolist");
    EXPECT_TRUE(list.items.empty());

    CheckBoxModel box;
    ini.ReadCheckBox(box, "d", "box");
    EXPECT_TRUE(box.checked);
    box.checked = false;
    ini.WriteCheckBox(box, "d", "box");
    EXPECT_EQ(ini.ReadString("d", "box"), "not_checked");

    ini.ReadComboBox(combo, "d", "pick");
    ini.WriteComboBox(combo, "d", "pick");
    EXPECT_EQ(ini.ReadString("d", "pick"), "b a b");
    // A hidden combo box is written as the single word none, so its items are gone from the line.
    combo.visible = false;
    ini.WriteComboBox(combo, "d", "pick");
    EXPECT_EQ(ini.ReadString("d", "pick"), "none");
    ini.WriteSpinEdit({7, -3, 9}, "d", "spin");
    EXPECT_EQ(ini.ReadString("d", "spin"), "7 -3 9");
    EditModel edit;
    ini.ReadEdit(edit, "d", "nothing");
    EXPECT_EQ(edit.text, "item not found");
}

TEST_F(FeInitFile, SaveWritesTheMemoryStateAndLinesAreIndexed) {
    TInitFile ini = Load({"[a]", "k=1", ""});
    ini.WriteString("a", "k", "2");
    ini.InsertLine(3, "[b]");
    ini.PutLine(0, "[A]");
    ini.DeleteLine(2);
    EXPECT_THROW(ini.GetLine(3), std::out_of_range);
    EXPECT_THROW(ini.DeleteLine(-1), std::out_of_range);
    ini.Save();
    const TInitFile again(folder_, "Korvane.ini");
    EXPECT_EQ(Lines(again), (Strings{"[A]", "k=2", "[b]"}));
    EXPECT_THROW(TInitFile(folder_, "absent.ini"), std::system_error);
}

struct RecordingMenus : MenuHost {
    void AddMenuItem(const MenuItemSpec& item) override { items.push_back(item); }
    std::vector<MenuItemSpec> items;
};

// Neither a commented header nor brackets inside a value start a section, and [settings] is passed
// over because it has no menu key, which leaves two items. An unknown class word gives group 0,
// and a missing caption arrives as the not-found text.
TEST_F(FeInitFile, MenusComeFromSectionsWithAMenuKey) {
    const TInitFile ini = Load({"// [commented] menu=x", "[Zoom]", "menu=Geometry", "caption=&Zoom", "help=12",
                                "shortcut=Ctrl+Z", "class=NumImage", "", "[settings]", "value=[odd] x", "",
                                "[Invert]", "menu=Point", "class=nonsense", ""});
    RecordingMenus menus;
    ini.InstallMenus(menus);
    ASSERT_EQ(menus.items.size(), 2u);
    const MenuItemSpec& zoom = menus.items[0];
    EXPECT_EQ(zoom.name, "Zoom");
    EXPECT_EQ(zoom.caption, "&Zoom");
    EXPECT_EQ(zoom.helpContext, 12);
    EXPECT_EQ(zoom.shortcut, "Ctrl+Z");
    EXPECT_EQ(zoom.group, 1);
    EXPECT_EQ(zoom.menu, "Geometry");
    EXPECT_EQ(menus.items[1].group, 0);
    EXPECT_EQ(menus.items[1].caption, "item not found");

    // A repeated section name and a name of two words are both refused with an exception instead
    // of being skipped.
    const TInitFile twice = Load({"[Op]", "menu=M", "", "[Op]", "menu=M", ""});
    EXPECT_THROW(twice.InstallMenus(menus), std::invalid_argument);
    const TInitFile badName = Load({"[two words]", "menu=M", ""});
    EXPECT_THROW(badName.InstallMenus(menus), std::invalid_argument);
}

// The words are compared with their case: "Script" is group 9, but "script" falls to 0 like any
// unknown word.
TEST(FeMenuClass, WordsMapToGroups) {
    const std::pair<const char*, int> cases[] = {{"NumImage", 1}, {"OrdImage", 2}, {"IntImage", 3}, {"FloatImage", 4},
                                                 {"RGBImage", 5}, {"HSVImage", 6}, {"YUVImage", 7},
                                                 {"ComplexImage", 8}, {"Script", 9}, {"script", 0}, {"", 0}};
    for (const auto& [word, group] : cases) EXPECT_EQ(MenuClassOf(word), group) << word;
}

}  // namespace
