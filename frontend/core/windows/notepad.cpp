/*
 * Keeps a text as a vector of lines and edits, searches, loads and writes it without a view. The
 * selection is a zero-based offset and a length in the text joined with two-character breaks,
 * while the search position counts from 1. Commands first map the selection to line indexes, then
 * change the lines, then correct the selection by the characters gained or lost. The unsaved mark
 * in the caption and the modified flag are set separately, so a caller has to keep both in step.
 */
#include "frontend/core/windows/notepad.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include "frontend/core/util/coords.h"

namespace Korvane {

std::string NotepadCounter::NextCaption() {
    const std::string caption = "notepad_" + std::to_string(next_) + ".txt";
    // Wraps to 0 after the largest value, because incrementing past it would overflow a signed
    // integer.
    next_ = next_ == std::numeric_limits<std::int32_t>::max() ? 0 : next_ + 1;
    return caption;
}

Notepad::Notepad(Shell& shell, NotepadCounter& counter) : shell_(shell), caption_(counter.NextCaption()) {}

// Splits at line feeds, so "a\r\nb\n" gives "a", "b" and an empty third line. Empty text still
// gives one empty line, and WriteFile relies on that when it looks at the last line. Selection and
// search position stay as they were.
void Notepad::SetText(const std::string& text) {
    lines_.clear();
    std::size_t from = 0;
    for (;;) {
        const std::size_t end = text.find('\n', from);
        std::string line = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
        // Only a carriage return before a line feed goes; one that ends the unterminated last line
        // is kept as text.
        if (end != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
        lines_.push_back(std::move(line));
        if (end == std::string::npos) break;
        from = end + 1;
    }
}

std::string Notepad::PlainText() const {
    std::string text;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0) text += '\n';
        text += lines_[i];
    }
    return text;
}

std::string Notepad::MemoText() const {
    std::string text;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0) text += "\r\n";
        text += lines_[i];
    }
    return text;
}

void Notepad::LoadFile(const std::string& fileName) {
    std::ifstream file(fileName, std::ios::binary);
    if (!file) throw std::system_error(ENOENT, std::generic_category(), "can not read " + fileName);
    std::ostringstream content;
    content << file.rdbuf();
    SetText(content.str());
    caption_ = fileName;
    modified_ = false;
}

int Notepad::LineLength(int line) const {
    return line >= 0 && line < static_cast<int>(lines_.size()) ? static_cast<int>(lines_[line].size()) : 0;
}

int Notepad::LineStart(int line) const {
    int s = 0;
    for (int i = 0; i < line && i < static_cast<int>(lines_.size()); ++i) s += LineLength(i) + 2;
    return s;
}

int Notepad::PositionOf(LineColumn at) const { return LineStart(at.line) + at.column; }

LineColumn Notepad::LineColumnOf(int position) const {
    int s = 0;
    const int last = static_cast<int>(lines_.size()) - 1;
    for (int i = 0; i <= last; ++i) {
        const int length = LineLength(i);
        if (position <= s + length + 1 || i == last) return {i, std::clamp(position - s, 0, length)};
        s += length + 2;
    }
    return {0, 0};
}

std::string Notepad::FileName() const {
    std::string name = caption_;
    if (!name.empty() && name.back() == '*') name.pop_back();
    return name;
}

void Notepad::Show() {
    caption_ = FileName();
    modified_ = false;
}

void Notepad::MarkUnsaved() {
    if (caption_.empty() || caption_.back() != '*') caption_ += '*';
}

// Walks the line starts until one lies past the caret; the line before it holds the caret. With
// "ab" and "c" the starts run 0, 4, 7, so caret 4 stops at n = 2, writes "2" to lineNrText and
// returns 1. The loop may reach n = count because LineLength gives 0 there.
int Notepad::CurrentLine() {
    int s = 0;
    const int count = static_cast<int>(lines_.size());
    for (int n = 0; n <= count; ++n) {
        if (selStart_ < s) {
            lineNrText = std::to_string(n);
            return n - 1;
        }
        s += LineLength(n) + 2;
    }
    lineNrText = std::to_string(count);
    return count - 1;
}

int Notepad::LastSelectedLine() const {
    const int end = selStart_ + selLength_;
    int s = 0;
    const int count = static_cast<int>(lines_.size());
    for (int i = 0; i <= count; ++i) {
        if (s >= end) return i - 1;
        s += LineLength(i) + 2;
    }
    return count - 1;
}

void Notepad::GotoLine(int line) {
    if (line < 0 || line >= static_cast<int>(lines_.size())) return;
    const int s = LineStart(line);
    selStart_ = s;
    selLength_ = LineLength(line);
    searchPos_ = s;
}

void Notepad::EnterKeyUp() {
    const int caret = selStart_;
    const int a = CurrentLine();
    // The first line has no line above to copy from.
    if (a <= 0) return;
    const std::string& above = lines_[static_cast<std::size_t>(a - 1)];
    // A line above made only of blanks is copied whole, since no other character ends its indent.
    const std::string indent = above.substr(0, above.find_first_not_of(' ') == std::string::npos
                                                   ? above.size()
                                                   : above.find_first_not_of(' '));
    lines_[static_cast<std::size_t>(a)].insert(0, indent);
    selStart_ = caret + static_cast<int>(indent.size());
    selLength_ = 0;
}

void Notepad::ForSelectedLines(void (*change)(std::string& line, int& lengthChange)) {
    const int first = std::max(CurrentLine(), 0);
    const int last = std::min(LastSelectedLine(), static_cast<int>(lines_.size()) - 1);
    int lengthChange = 0;
    for (int i = first; i <= last; ++i) change(lines_[static_cast<std::size_t>(i)], lengthChange);
    // Removed characters may lie before the selection start, so the sum can fall below zero and is
    // held at 0.
    selLength_ = std::max(selLength_ + lengthChange, 0);
    MarkUnsaved();
}

void Notepad::Plus() {
    ForSelectedLines([](std::string& line, int& delta) {
        line.insert(0, 1, ' ');
        ++delta;
    });
}

void Notepad::Minus() {
    ForSelectedLines([](std::string& line, int& delta) {
        if (line.empty() || line[0] != ' ') return;
        line.erase(0, 1);
        --delta;
    });
}

void Notepad::Comment() {
    ForSelectedLines([](std::string& line, int& delta) {
        if (line.size() > 2 && line.compare(0, 3, "// ") == 0) {
            line.erase(0, 3);
            delta -= 3;
        } else {
            line.insert(0, "// ");
            delta += 3;
        }
    });
}

// Searches the memo form of the text, so a match offset is directly a selection start. With "ab"
// and "c", looking for "c" from 1 matches at offset 4 and sets position to 5. On failure neither
// position nor selection changes.
bool Notepad::FindNext(int& position) {
    if (searchText.empty()) return false;
    const std::string text = MemoText();
    const std::size_t from = static_cast<std::size_t>(std::max(position, 1) - 1);
    if (from > text.size()) return false;
    const std::size_t match = text.find(searchText, from);
    if (match == std::string::npos) return false;
    position = static_cast<int>(match) + 1;
    selStart_ = static_cast<int>(match);
    selLength_ = static_cast<int>(searchText.size());
    return true;
}

void Notepad::Find() {
    if (FindNext(searchPos_)) {
        // Steps past the match, otherwise the next press would find the same one again.
        searchPos_ += static_cast<int>(searchText.size());
        return;
    }
    searchPos_ = 1;
    if (FindNext(searchPos_)) {
        searchPos_ += static_cast<int>(searchText.size());
    } else {
        shell_.ShowError("Could not find: \"" + searchText + "\"");
    }
}

void Notepad::Jump() {
    const std::int64_t n = StrToIntDef(lineNrText, 0);
    // The range is checked in 64 bits before the cast, so a huge number cannot turn into a valid
    // line.
    if (n > 0 && n <= static_cast<std::int64_t>(lines_.size())) GotoLine(static_cast<int>(n - 1));
}

void Notepad::WriteFile(const std::string& fileName) const {
    std::string text = PlainText();
    // Ends the file with a line feed unless the empty last line already implies one: "a", "b" and
    // "a", "b", "" both write "a\nb\n".
    if (!lines_.back().empty()) text += '\n';
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    // Tested after close, because buffered text may fail only when it is flushed.
    if (!file) throw std::system_error(errno ? errno : EIO, std::generic_category(), "can not write " + fileName);
}

void Notepad::Save() {
    caption_ = FileName();
    WriteFile(caption_);
    modified_ = false;
}

void Notepad::SaveAs(const std::string& fileName) {
    // Writing comes first, so a failure leaves the old caption and the modified flag in place.
    WriteFile(fileName);
    caption_ = fileName;
    modified_ = false;
}

bool Notepad::AnswerClose(CloseAnswer answer) {
    switch (answer) {
    case CloseAnswer::Cancel: return false;
    case CloseAnswer::Yes: Save(); return true;
    case CloseAnswer::No: return true;
    }
    return true;
}

}  // namespace Korvane
