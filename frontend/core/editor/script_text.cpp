/*
 * Edits a script held as a list of lines and converts between line indexes, text offsets and
 * search positions. Inserting and replacing go through InsertLineAt, which breaks long text into
 * pieces and returns the index behind the last one. Indexes and offsets count from 0, search
 * positions from 1, and each line counts one newline, as EditorText writes it.
 */
#include "frontend/core/editor/script_text.h"

#include <algorithm>
#include <limits>

#include "frontend/core/util/words.h"

namespace Korvane {
namespace {

int Clamp(int index, int size) { return std::clamp(index, 0, size); }

}  // namespace

std::string LeadingBlanks(const std::string& line) {
    return line.substr(0, std::min(line.find_first_not_of(' '), line.size()));
}

ScriptLines CutIntoPieces(const std::string& text) {
    if (text.size() < kScriptLineLimit) return {text};
    // The same pieces as the lines of a script text that is loaded.
    return WrapLinesToStringList(text + "\n");
}

// An assignment left open is completed rather than pushed down: with "$v = " at index, the text "
// blur 3" turns that line into "$v = blur 3" and index + 1 is returned. An index past the end
// appends.
int InsertLineAt(ScriptLines& lines, int index, const std::string& text) {
    index = Clamp(index, static_cast<int>(lines.size()));
    if (index < static_cast<int>(lines.size())) {
        const std::string& line = lines[index];
        if (line.size() > 1 && line.ends_with("= ")) {
            const ScriptLines pieces = CutIntoPieces(line + TrimLeft(text));
            lines[index] = pieces.front();
            lines.insert(lines.begin() + index + 1, pieces.begin() + 1, pieces.end());
            return index + static_cast<int>(pieces.size());
        }
    }
    const ScriptLines pieces = CutIntoPieces(text);
    lines.insert(lines.begin() + index, pieces.begin(), pieces.end());
    return index + static_cast<int>(pieces.size());
}

int ReplaceLineAt(ScriptLines& lines, int index, const std::string& text) {
    index = Clamp(index, static_cast<int>(lines.size()));
    bool continued = true;
    // Erases a whole logical line: with "a \", "b", "c" and index 0 the first two go and the new
    // text lands before "c". Lines above index are not examined, so it must be the first of its
    // group.
    while (continued && index < static_cast<int>(lines.size())) {
        continued = lines[index].ends_with('\\');
        lines.erase(lines.begin() + index);
    }
    return InsertLineAt(lines, index, text);
}

std::string LogicalLineAt(const ScriptLines& lines, int index) {
    if (index < 0 || index >= static_cast<int>(lines.size())) return {};
    std::string line = lines[index];
    // "a\" followed by "b" gives "a b"; a backslash on the very last line ends the loop and is
    // removed below.
    while (line.ends_with('\\') && ++index < static_cast<int>(lines.size())) {
        line.pop_back();
        line += " " + lines[index];
    }
    if (line.ends_with('\\')) line.pop_back();
    return line;
}

int InsertCmdLine(ScriptLines& lines, int caretLine, const std::string& command) {
    caretLine = Clamp(caretLine, static_cast<int>(lines.size()));
    const std::string indent = caretLine > 0 ? LeadingBlanks(lines[caretLine - 1]) : std::string();
    return InsertLineAt(lines, caretLine, indent + command);
}

// Line caretLine takes over the blanks of the line above, and their number is returned. A
// caretLine equal to the line count first gets an empty line.
int AutoIndent(ScriptLines& lines, int caretLine) {
    if (caretLine <= 0 || caretLine > static_cast<int>(lines.size())) return 0;
    const std::string indent = LeadingBlanks(lines[caretLine - 1]);
    if (caretLine == static_cast<int>(lines.size())) lines.emplace_back();
    lines[caretLine] = indent + lines[caretLine];
    return static_cast<int>(indent.size());
}

// Returns the net number of characters added. Comments toggle line by line, so "// a" and "b"
// become "a" and "// b" with a change of 0.
int ApplyIndentation(ScriptLines& lines, int first, int last, IndentAction action) {
    const int size = static_cast<int>(lines.size());
    first = std::max(first, 0);
    last = std::min(last, size - 1);
    int change = 0;
    for (int i = first; i <= last; ++i) {
        std::string& line = lines[i];
        switch (action) {
            case IndentAction::Indent:
                line.insert(0, " ");
                ++change;
                break;
            case IndentAction::Unindent:
                if (line.starts_with(' ')) {
                    line.erase(0, 1);
                    --change;
                }
                break;
            case IndentAction::ToggleComment:
                if (line.size() > 2 && line.starts_with("// ")) {
                    line.erase(0, 3);
                    change -= 3;
                } else {
                    line.insert(0, "// ");
                    change += 3;
                }
                break;
        }
    }
    return change;
}

std::int64_t LineStart(const ScriptLines& lines, int index) {
    std::int64_t offset = 0;
    for (int i = 0; i < index && i < static_cast<int>(lines.size()); ++i) {
        offset += static_cast<std::int64_t>(lines[i].size()) + 1;
    }
    return offset;
}

int LineOfOffset(const ScriptLines& lines, std::int64_t offset) {
    std::int64_t end = 0;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        end += static_cast<std::int64_t>(lines[i].size()) + 1;
        if (offset < end) return i;
    }
    return static_cast<int>(lines.size());
}

std::string EditorText(const ScriptLines& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

SearchResult FindNext(const std::string& text, const std::string& what, std::int64_t searchPos) {
    SearchResult result;
    if (what.empty()) return result;
    // Clamping keeps a position below 1 from becoming a huge unsigned offset.
    const auto from = static_cast<std::size_t>(std::clamp<std::int64_t>(searchPos - 1, 0, text.size()));
    std::size_t at = text.find(what, from);
    // Nothing ahead, so the search starts over from the top.
    if (at == std::string::npos) at = text.find(what);
    if (at == std::string::npos) return result;
    result.found = true;
    result.matchOffset = static_cast<std::int64_t>(at);
    // A match of 3 characters at offset 4 gives 8, the 1-based position just behind it.
    result.nextSearchPos = static_cast<std::int64_t>(at + 1 + what.size());
    return result;
}

std::string NotFoundMessage(const std::string& what) { return "Could not find: \"" + what + "\""; }

std::string NewScriptCaption(std::int32_t& windowCount) {
    const std::string caption = "script" + std::to_string(windowCount);
    // Restarting at 0 avoids signed overflow.
    windowCount = windowCount == std::numeric_limits<std::int32_t>::max() ? 0 : windowCount + 1;
    return caption;
}

std::string MarkedCaption(const std::string& caption) {
    return caption.ends_with('*') ? caption : caption + "*";
}

std::string UnmarkedCaption(const std::string& caption) {
    return caption.ends_with('*') ? caption.substr(0, caption.size() - 1) : caption;
}

}  // namespace Korvane
