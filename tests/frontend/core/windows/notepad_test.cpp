// The notepad's rules: captions, line positions, editing aids, search, jump, saving.

#include "frontend/core/windows/notepad.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/frontend/core/recording_shell.h"

namespace {

using Korvane::LineColumn;
using Korvane::Notepad;
using Korvane::NotepadCounter;
using Strings = std::vector<std::string>;

class NotepadTest : public ::testing::Test {
protected:
    // Replaces the text of the fixture's own notepad, so a test can call it repeatedly and go on
    // with the same caption and search state.
    Notepad& Pad(const std::string& text) {
        pad.SetText(text);
        return pad;
    }
    fe_test::RecordingShell shell;
    NotepadCounter counter;
    // Declared after shell and counter because it is built from both; it takes number 0 before a
    // test body runs.
    Notepad pad{shell, counter};
};

TEST_F(NotepadTest, NewNotepadsAreNumberedPerRun) {
    Notepad second(shell, counter);
    // The fixture's pad took 0 and `second` took 1, which leaves 2 for this one.
    Notepad third(shell, counter);
    EXPECT_EQ(pad.Caption(), "notepad_0.txt");
    EXPECT_EQ(third.Caption(), "notepad_2.txt");
    NotepadCounter fresh;  // a new run starts again at 0
    EXPECT_EQ(fresh.NextCaption(), "notepad_0.txt");
}

TEST_F(NotepadTest, UnsavedMarkIsAddedOnceAndDroppedOnShow) {
    pad.MarkUnsaved();
    pad.MarkUnsaved();
    EXPECT_EQ(pad.Caption(), "notepad_0.txt*");
    EXPECT_EQ(pad.FileName(), "notepad_0.txt");
    pad.SetModified(true);
    pad.Show();
    EXPECT_EQ(pad.Caption(), "notepad_0.txt");
    EXPECT_FALSE(pad.Modified());
}

TEST_F(NotepadTest, PositionsCountALineBreakAsTwo) {
    Pad("ab\ncde\n\nf");
    const struct {
        int position;
        LineColumn at;
    } cases[] = {{0, {0, 0}}, {2, {0, 2}}, {3, {0, 2}}, {4, {1, 0}}, {7, {1, 3}}, {9, {2, 0}}, {11, {3, 0}},
                 {12, {3, 1}}, {99, {3, 1}}};
    for (const auto& c : cases) EXPECT_EQ(pad.LineColumnOf(c.position), c.at) << c.position;
    EXPECT_EQ(pad.PositionOf({1, 2}), 6);
    EXPECT_EQ(pad.PositionOf({3, 0}), 11);
}

TEST_F(NotepadTest, CurrentAndLastSelectedLine) {
    Pad("ab\ncde\nf");  // lines start at 0, 4, 9
    const struct {
        int start, length;
        int current, last;
    } cases[] = {
        {1, 0, 0, 0},    // caret inside line 0
        {4, 0, 1, 0},    // caret at the very start of line 1: the selection reaches line 0 only
        {5, 0, 1, 1},    // inside line 1
        {1, 3, 0, 0},    // a selection ending at line 1's start does not reach it
        {1, 5, 0, 1},
        {0, 10, 0, 2},   // everything
        {10, 0, 2, 2},   // end of the last line
        {0, 0, 0, -1},   // very start of the text
    };
    for (const auto& c : cases) {
        pad.Select(c.start, c.length);
        EXPECT_EQ(pad.CurrentLine(), c.current) << c.start << "+" << c.length;
        EXPECT_EQ(pad.LastSelectedLine(), c.last) << c.start << "+" << c.length;
    }
    pad.Select(5, 0);
    pad.CurrentLine();
    EXPECT_EQ(pad.lineNrText, "2");
}

TEST_F(NotepadTest, EnterIndentsTheNewLineLikeTheOneAbove) {
    Pad("    x = 1\n");
    // "    x = 1" has nine characters and the break counts two, so the new line starts at 11.
    // Copying the four blanks moves the caret to 15.
    pad.Select(11, 0);  // the caret at the start of the new line
    pad.EnterKeyUp();
    EXPECT_EQ(pad.Lines(), (Strings{"    x = 1", "    "}));
    EXPECT_EQ(pad.SelStart(), 15);

    Pad("\ty\nz");  // only blanks count, not tabs
    pad.Select(4, 0);
    pad.EnterKeyUp();
    EXPECT_EQ(pad.Lines(), (Strings{"\ty", "z"}));

    Pad("  a");  // on the first line nothing happens
    pad.Select(2, 0);
    pad.EnterKeyUp();
    EXPECT_EQ(pad.Lines(), Strings{"  a"});
}

TEST_F(NotepadTest, IndentationButtonsChangeTheSelectedLines) {
    using Action = void (Notepad::*)();
    // lengthAfter follows the characters added or removed inside the selection. "plus, two lines"
    // adds two blanks, 6 to 8. "minus" takes one blank each from the first and third lines, 10 to
    // 8, and leaves "cd" alone. "comment toggles" adds three characters and removes three, so 7
    // stays. A bare "//" without the blank after it does not count as commented, so it gets a
    // second mark.
    const struct {
        const char* name;
        Action action;
        const char* text;
        int start, length;
        Strings lines;
        int lengthAfter;
    } cases[] = {
        {"plus, caret mid-line", &Notepad::Plus, "ab\ncd", 5, 0, {"ab", " cd"}, 1},
        {"plus, caret at a line start", &Notepad::Plus, "ab\ncd", 4, 0, {"ab", "cd"}, 0},
        {"plus, two lines", &Notepad::Plus, "ab\ncd", 0, 6, {" ab", " cd"}, 8},
        {"minus", &Notepad::Minus, " ab\ncd\n  e", 1, 10, {"ab", "cd", " e"}, 8},
        {"comment toggles", &Notepad::Comment, "a\n// b", 0, 7, {"// a", "b"}, 7},
        {"comment on a short line", &Notepad::Comment, "//", 1, 0, {"// //"}, 3},
    };
    for (const auto& c : cases) {
        // A notepad of its own for each case, so an unsaved mark left by an earlier case cannot
        // satisfy the caption check.
        Notepad fresh(shell, counter);
        fresh.SetText(c.text);
        fresh.Select(c.start, c.length);
        (fresh.*c.action)();
        EXPECT_EQ(fresh.Lines(), c.lines) << c.name;
        EXPECT_EQ(fresh.SelStart(), c.start) << c.name;
        EXPECT_EQ(fresh.SelLength(), c.lengthAfter) << c.name;
        // The mark appears even where no line changed, as with the caret at a line start.
        EXPECT_EQ(fresh.Caption().back(), '*') << c.name;
    }
}

TEST_F(NotepadTest, FindWrapsAroundAndReportsMissingText) {
    Pad("xabc\nabc");  // matches at 1 and 6
    pad.searchText = "abc";
    // The third search finds nothing after 6 and starts again from the top, which gives 1 once
    // more without an error.
    const int expected[] = {1, 6, 1};
    for (const int start : expected) {
        pad.Find();
        EXPECT_EQ(pad.SelStart(), start);
        EXPECT_EQ(pad.SelLength(), 3);
    }
    EXPECT_TRUE(shell.errors.empty());

    pad.searchText = "xyz";
    pad.Find();
    EXPECT_EQ(shell.errors, Strings{"Could not find: \"xyz\""});
    EXPECT_EQ(pad.SearchPos(), 1);

    pad.searchText = "";
    // An empty search text is reported as not found instead of matching at the caret.
    pad.Find();
    EXPECT_EQ(shell.errors.back(), "Could not find: \"\"");
}

TEST_F(NotepadTest, JumpSelectsTheNumberedLine) {
    Pad("one\ntwo\nthree\nfour");
    // Zero, non-numbers, an empty text, a negative number and a number past the fourth line all
    // leave the caret where it was.
    for (const char* text : {"0", "x", "", "-2", "9"}) {
        pad.Select(1, 0);
        pad.lineNrText = text;
        pad.Jump();
        EXPECT_EQ(pad.SelStart(), 1) << text;
    }
    pad.lineNrText = "3";
    pad.Jump();
    // Lines are numbered from 1 here: "one" starts at 0, "two" at 5 and "three" at 10, and the
    // selection covers its five characters.
    EXPECT_EQ(pad.SelStart(), 10);
    EXPECT_EQ(pad.SelLength(), 5);
    // The next search begins at the line break before the line.
    pad.searchText = "t";
    pad.Find();
    // The "t" of "two" at 5 would be found first from the top, and the search would miss 10 if it
    // began after the selected line.
    EXPECT_EQ(pad.SelStart(), 10);
}

class NotepadFiles : public NotepadTest {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/fe_notepad_XXXXXX";
        folder = std::string(mkdtemp(pattern)) + "/";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    static std::string Read(const std::string& name) {
        std::ifstream file(name, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    std::string folder;
};

TEST_F(NotepadFiles, LoadSaveAndSaveAsKeepTheText) {
    // Mixed line ends on purpose: both kinds are read as breaks, and saving writes plain line
    // feeds. The final feed shows up as an empty last line, which saving does not turn into a
    // further break.
    std::ofstream(folder + "a.txt", std::ios::binary) << "one\r\ntwo\n";
    pad.LoadFile(folder + "a.txt");
    EXPECT_EQ(pad.Caption(), folder + "a.txt");
    EXPECT_EQ(pad.Lines(), (Strings{"one", "two", ""}));
    pad.MarkUnsaved();
    pad.SetModified(true);
    pad.Save();
    EXPECT_EQ(Read(folder + "a.txt"), "one\ntwo\n");
    EXPECT_EQ(pad.Caption(), folder + "a.txt");
    EXPECT_FALSE(pad.Modified());

    pad.SetText("x");
    pad.SaveAs(folder + "b.py");
    // The last line gets a line feed even though the text had none.
    EXPECT_EQ(Read(folder + "b.py"), "x\n");
    EXPECT_EQ(pad.Caption(), folder + "b.py");

    EXPECT_THROW(pad.LoadFile(folder + "missing.txt"), std::system_error);
    EXPECT_THROW(pad.SaveAs(folder + "no/such/dir.txt"), std::system_error);
}

TEST_F(NotepadFiles, ClosingAskedAnswersSaveDiscardOrStay) {
    pad.LoadFile((std::ofstream(folder + "c.txt") << "old", folder + "c.txt"));
    pad.SetText("new");
    pad.MarkUnsaved();
    EXPECT_EQ(pad.CloseQuestion(), "save file: " + folder + "c.txt");
    // Cancel means stay open, so the answer is false. No allows closing and leaves the file alone;
    // Yes writes the file first and then allows it. The same notepad can be asked three times
    // because answering does not close it here.
    EXPECT_FALSE(pad.AnswerClose(Notepad::CloseAnswer::Cancel));
    EXPECT_TRUE(pad.AnswerClose(Notepad::CloseAnswer::No));
    EXPECT_EQ(Read(folder + "c.txt"), "old");
    EXPECT_TRUE(pad.AnswerClose(Notepad::CloseAnswer::Yes));
    EXPECT_EQ(Read(folder + "c.txt"), "new\n");
}

}  // namespace
