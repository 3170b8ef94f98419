#pragma once
// Rules on the lines of a script window: recording a command line at the caret, automatic
// indentation, the indentation buttons, search, and the window caption. Lines are separated by
// one character ("\n"), so offsets are those of the editor widget's plain text.

#include <cstdint>
#include <string>
#include <vector>

namespace Korvane {

using ScriptLines = std::vector<std::string>;

// Texts of this length or more are cut into continued pieces.
inline constexpr std::size_t kScriptLineLimit = 250;

std::string LeadingBlanks(const std::string& line);
// Pieces of at most about 200 characters, each but the last ending in "\"; a text shorter
// than the limit stays one piece.
ScriptLines CutIntoPieces(const std::string& text);

// Inserts the text before the line at `index` (index == size appends); a line that ends in
// "= " receives it instead, joined after it without its leading blanks. Each returns the index
// of the line after the text put in.
int InsertLineAt(ScriptLines& lines, int index, const std::string& text);
// Replaces the line at `index` with its continuation lines by the text.
int ReplaceLineAt(ScriptLines& lines, int index, const std::string& text);
// The line at `index` with its continuation lines, joined as the executor joins them.
std::string LogicalLineAt(const ScriptLines& lines, int index);
// Records a command at the caret line, indented as the line above it.
int InsertCmdLine(ScriptLines& lines, int caretLine, const std::string& command);
// After Enter: the caret line gets the indentation of the line above; returns the number of
// blanks added (the caret moves right by as many).
int AutoIndent(ScriptLines& lines, int caretLine);

enum class IndentAction { Indent, Unindent, ToggleComment };
// The indentation buttons over the lines first..last (clamped to the script); returns the
// change of the text's length.
int ApplyIndentation(ScriptLines& lines, int first, int last, IndentAction action);

// Offsets in the text of the lines joined by "\n".
std::int64_t LineStart(const ScriptLines& lines, int index);
// The line holding the offset; the line count for an offset past the last line's end.
int LineOfOffset(const ScriptLines& lines, std::int64_t offset);
// The text a plain-text editor holds for the lines: each line followed by "\n".
std::string EditorText(const ScriptLines& lines);

struct SearchResult {
    bool found = false;
    std::int64_t matchOffset = 0;  // 0-based start of the match
    std::int64_t nextSearchPos = 1;  // 1-based position where the next search begins
};
// Looks for `what` (case-sensitive) from the 1-based position on; when not found, once more
// from the start. Not found at all: found is false and the search position is 1.
SearchResult FindNext(const std::string& text, const std::string& what, std::int64_t searchPos);
std::string NotFoundMessage(const std::string& what);

// "script" and the window counter, which then goes up (back to 0 after the largest value).
std::string NewScriptCaption(std::int32_t& windowCount);
// The caption with one trailing "*" (unsaved changes), or without it.
std::string MarkedCaption(const std::string& caption);
std::string UnmarkedCaption(const std::string& caption);

}  // namespace Korvane
