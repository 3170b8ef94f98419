#pragma once
// The notepad: a plain text editor window with search, jump to a line, indentation by one
// blank, a "// " comment toggle and auto-indent after Enter. Its caption is its file name, with
// a trailing "*" while the text has unsaved changes. Character positions count a line break
// as two characters (carriage return and line feed), as the memo the rules were made for did;
// LineColumnOf and PositionOf convert for a view whose line breaks count one.

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/core/shell/shell.h"

namespace Korvane {

// Numbers the new notepads of one run of the front end: "notepad_0.txt", "notepad_1.txt", ...
class NotepadCounter {
public:
    std::string NextCaption();

private:
    std::int32_t next_ = 0;
};

struct LineColumn {
    int line = 0;
    int column = 0;
    bool operator==(const LineColumn&) const = default;
};

class Notepad {
public:
    enum class CloseAnswer { Yes, No, Cancel };

    Notepad(Shell& shell, NotepadCounter& counter);

    // The text; line feeds separate lines, a carriage return before one is dropped.
    void SetText(const std::string& text);
    // Lines joined by line feeds.
    std::string PlainText() const;
    const std::vector<std::string>& Lines() const { return lines_; }
    // Loads a file: the caption becomes its name. Missing or unreadable: std::system_error.
    void LoadFile(const std::string& fileName);

    int SelStart() const { return selStart_; }
    int SelLength() const { return selLength_; }
    void Select(int start, int length) { selStart_ = start, selLength_ = length; }
    // A memo position from a line and column, and back; a position inside a line break
    // belongs to the end of its line.
    int PositionOf(LineColumn at) const;
    LineColumn LineColumnOf(int position) const;

    const std::string& Caption() const { return caption_; }
    // The caption without its unsaved mark.
    std::string FileName() const;
    bool Modified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }

    std::string lineNrText;
    std::string searchText;
    int SearchPos() const { return searchPos_; }

    // The window is shown: no unsaved mark.
    void Show();
    // A typed character, the Delete key or an indentation button.
    void MarkUnsaved();

    // The line that holds the caret; its 1-based number goes into the line-number edit.
    int CurrentLine();
    // The last line the selection reaches; a selection ending at a line's start stops before it.
    int LastSelectedLine() const;
    // Selects line i and starts the next search at its line break.
    void GotoLine(int line);

    // After Enter: the caret's line takes the blanks that start the line above it.
    void EnterKeyUp();
    void Plus();
    void Minus();
    void Comment();

    // Searches from the 1-based position on; selects the match and moves the position to it.
    bool FindNext(int& position);
    // Find button: the next match, wrapping around once; "Could not find: "..."" otherwise.
    void Find();
    // Jump button: the line numbered in the line-number edit, when it is a positive integer.
    void Jump();

    // Writes the text to the file the caption names; std::system_error on failure.
    void Save();
    void SaveAs(const std::string& fileName);
    // Asked before closing a modified notepad; the buttons are Yes and No only while the
    // main window closes all windows.
    std::string CloseQuestion() const { return "save file: " + FileName(); }
    // Whether the window closes after the answer; Yes saves first.
    bool AnswerClose(CloseAnswer answer);

private:
    int LineStart(int line) const;
    int LineLength(int line) const;
    std::string MemoText() const;
    // Changes each selected line; the selection grows by what the lines grew.
    void ForSelectedLines(void (*change)(std::string& line, int& lengthChange));
    void WriteFile(const std::string& fileName) const;

    Shell& shell_;
    std::vector<std::string> lines_{""};
    int selStart_ = 0;
    int selLength_ = 0;
    std::string caption_;
    bool modified_ = false;
    int searchPos_ = 1;
};

}  // namespace Korvane
