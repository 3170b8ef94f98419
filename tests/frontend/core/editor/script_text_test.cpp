/*
 * Checks the text functions behind the script editor, which work on a list of lines or on the same
 * lines joined with a line break after each. One group changes lines in place: recording a command
 * at the caret, replacing, indenting and commenting. The other only computes: searching,
 * converting between offsets and lines, captions, and joining continued lines. Line indexes and
 * offsets count from 0, search positions from 1, and a trailing backslash continues a line.
 */
#include "frontend/core/editor/script_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "frontend/core/util/words.h"

namespace {

using Korvane::ScriptLines;

// A command of `n` characters made of words, so that it can be cut at blanks.
std::string CommandOfLength(std::size_t n) {
    std::string text = "addpixel";
    while (text.size() < n) text += " w";
    // Each round adds two characters, so for n = 249 the text reaches 250 and is cut back, ending
    // in a blank.
    return text.substr(0, n);
}

TEST(ScriptTextTest, RecordingACommandAtTheCaret) {
    const std::string long250 = CommandOfLength(250);
    struct Case {
        const char* what;
        ScriptLines lines;
        int caret;
        std::string command;
        ScriptLines expected;
    };
    const std::vector<Case> cases = {
        {"into an empty script", {}, 0, "zoom a b 2", {"zoom a b 2"}},
        {"before the caret line, indented as the line above",
         {"if $a then", "    $b = 1", "endif"},
         2,
         "copy a b",
         {"if $a then", "    $b = 1", "    copy a b", "endif"}},
        {"the first line takes no indentation", {"  $x = 1"}, 0, "copy a b", {"copy a b", "  $x = 1"}},
        {"after the last line, with the last line's indentation",
         {"for $i = 1 to 3 do", "  $s = 1"},
         2,
         "copy a b",
         {"for $i = 1 to 3 do", "  $s = 1", "  copy a b"}},
        {"a caret beyond the script appends", {"a"}, 9, "b", {"a", "b"}},
        {"a line ending in \"= \" receives the command",
         {"  $v = ", "x"},
         0,
         "  averagepixel img",
         {"  $v = averagepixel img", "x"}},
        {"249 characters stay one line", {}, 0, CommandOfLength(249), {CommandOfLength(249)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptLines lines = c.lines;
        Korvane::InsertCmdLine(lines, c.caret, c.command);
        EXPECT_EQ(lines, c.expected);
    }

    // 250 characters and more: continued pieces, the first one after the variable.
    ScriptLines lines = {"$v = ", "end"};
    Korvane::InsertCmdLine(lines, 0, long250);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_TRUE(lines[0].starts_with("$v = addpixel w"));
    EXPECT_EQ(lines.back(), "end");
    std::string joined;
    // The final line "end" is left out, so the last piece of the command is at size - 2, and that
    // one alone has no backslash.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const bool last = i + 2 == lines.size();
        EXPECT_EQ(lines[i].ends_with("\\"), !last) << lines[i];
        // The limit covers the whole line, including the variable in front and the backslash.
        EXPECT_LT(lines[i].size(), 250u);
        joined += last ? lines[i] : lines[i].substr(0, lines[i].size() - 1);
    }
    // Joined again, the words are those recorded.
    EXPECT_EQ(Korvane::Trim(joined), "$v = " + long250);
}

TEST(ScriptTextTest, ReplacingALineTakesItsContinuationLines) {
    ScriptLines lines = {"a", "first \\", "second \\", "third", "b"};
    Korvane::ReplaceLineAt(lines, 1, "new");
    EXPECT_EQ(lines, (ScriptLines{"a", "new", "b"}));
    // Index 3 equals the number of lines, so there is nothing to replace and the text is appended.
    Korvane::ReplaceLineAt(lines, 3, "appended");
    EXPECT_EQ(lines, (ScriptLines{"a", "new", "b", "appended"}));
}

TEST(ScriptTextTest, AutomaticIndentationOfTheCaretLine) {
    ScriptLines lines = {"   if $a then", "$b = 1"};
    EXPECT_EQ(Korvane::AutoIndent(lines, 1), 3);
    EXPECT_EQ(lines[1], "   $b = 1");
    EXPECT_EQ(Korvane::AutoIndent(lines, 0), 0);
    EXPECT_EQ(lines[0], "   if $a then");
    // The empty line after the last one.
    EXPECT_EQ(Korvane::AutoIndent(lines, 2), 3);
    EXPECT_EQ(lines, (ScriptLines{"   if $a then", "   $b = 1", "   "}));
}

TEST(ScriptTextTest, IndentationButtons) {
    using Korvane::IndentAction;
    struct Case {
        IndentAction action;
        int first, last;
        ScriptLines expected;
        int change;
    };
    const ScriptLines start = {" a", "", "// b", "//", "c"};
    // The change is the net number of characters added. In the toggle row "// b" loses 3 while
    // "//" and "c" gain 3 each, giving 3; a bare "//" without a blank doesn't count as commented.
    // A last index of 99 stops at the final line.
    const std::vector<Case> cases = {
        {IndentAction::Indent, 0, 1, {"  a", " ", "// b", "//", "c"}, 2},
        {IndentAction::Unindent, 0, 4, {"a", "", "// b", "//", "c"}, -1},
        {IndentAction::ToggleComment, 2, 4, {" a", "", "b", "// //", "// c"}, 3},
        {IndentAction::Indent, 3, 99, {" a", "", "// b", " //", " c"}, 2},
    };
    for (const auto& c : cases) {
        ScriptLines lines = start;
        EXPECT_EQ(Korvane::ApplyIndentation(lines, c.first, c.last, c.action), c.change);
        EXPECT_EQ(lines, c.expected);
    }
    // The comment toggle applied twice gives the lines back.
    ScriptLines lines = {"x", "", "  y", "zoom a b"};
    Korvane::ApplyIndentation(lines, 0, 3, IndentAction::ToggleComment);
    Korvane::ApplyIndentation(lines, 0, 3, IndentAction::ToggleComment);
    EXPECT_EQ(lines, (ScriptLines{"x", "", "  y", "zoom a b"}));
}

TEST(ScriptTextTest, SearchWrapsOnceToTheStart) {
    const std::string text = "abc\nxbc\n";
    struct Case {
        // Counts from 1. Searching "bc" from 4 starts at offset 3, matches at 5 and continues at 5
        // + 2 + 1 = 8.
        std::string what;
        std::int64_t from;
        bool found;
        std::int64_t offset, next;
    };
    const std::vector<Case> cases = {
        {"bc", 1, true, 1, 4},
        {"bc", 4, true, 5, 8},
        {"bc", 8, true, 1, 4},  // past the last match: from the start
        {"BC", 1, false, 0, 1},  // case-sensitive
        {"zz", 3, false, 0, 1},
        {"", 1, false, 0, 1},
        {"abc", 1000, true, 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what + " from " + std::to_string(c.from));
        const auto result = Korvane::FindNext(text, c.what, c.from);
        EXPECT_EQ(result.found, c.found);
        // Rows without a match hold only a filler offset, so it is not compared.
        if (c.found) {
            EXPECT_EQ(result.matchOffset, c.offset);
        }
        EXPECT_EQ(result.nextSearchPos, c.next);
    }
    EXPECT_EQ(Korvane::NotFoundMessage("zz"), "Could not find: \"zz\"");
}

TEST(ScriptTextTest, OffsetsAndLines) {
    const ScriptLines lines = {"ab", "", "cde"};
    EXPECT_EQ(Korvane::LineStart(lines, 0), 0);
    EXPECT_EQ(Korvane::LineStart(lines, 2), 4);
    const std::vector<std::pair<std::int64_t, int>> offsets = {{0, 0}, {2, 0}, {3, 1}, {4, 2}, {7, 2}, {8, 3}, {99, 3}};
    for (const auto& [offset, line] : offsets) EXPECT_EQ(Korvane::LineOfOffset(lines, offset), line) << offset;
    EXPECT_EQ(Korvane::EditorText(lines), "ab\n\ncde\n");
}

TEST(ScriptTextTest, CaptionsNumberTheWindowsAndMarkChanges) {
    std::int32_t count = 0;
    EXPECT_EQ(Korvane::NewScriptCaption(count), "script0");
    EXPECT_EQ(Korvane::NewScriptCaption(count), "script1");
    // The number is used before the counter moves on, so the largest value still appears in a
    // caption and the counter then restarts at 0 instead of overflowing.
    count = std::numeric_limits<std::int32_t>::max();
    EXPECT_EQ(Korvane::NewScriptCaption(count), "script2147483647");
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Korvane::MarkedCaption(Korvane::MarkedCaption("a.qzs")), "a.qzs*");
    EXPECT_EQ(Korvane::UnmarkedCaption("a.qzs*"), "a.qzs");
    EXPECT_EQ(Korvane::UnmarkedCaption("a.qzs"), "a.qzs");
}

}  // namespace

namespace {

TEST(ScriptTextTest, LogicalLinesJoinTheirContinuations) {
    const Korvane::ScriptLines lines = {"a \\", "b \\", "c", "d \\"};
    EXPECT_EQ(Korvane::LogicalLineAt(lines, 0), "a  b  c");
    EXPECT_EQ(Korvane::LogicalLineAt(lines, 2), "c");
    EXPECT_EQ(Korvane::LogicalLineAt(lines, 3), "d ");
    EXPECT_EQ(Korvane::LogicalLineAt(lines, 4), "");
}

}  // namespace
