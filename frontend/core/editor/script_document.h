#pragma once
// One script window as a document: its caption (the file name, with "*" for unsaved
// changes), the modified flag, the search position, and saving it to a plain or encrypted
// file or to the server's script table.

#include <cstdint>
#include <string>

#include "frontend/core/editor/editor_prompts.h"
#include "frontend/core/editor/editor_state.h"
#include "frontend/core/editor/script_text.h"
#include "frontend/core/script/script_server.h"
#include "frontend/core/shell/shell.h"

namespace Korvane {

class ScriptDocument {
public:
    // A new window: caption "script" and the next window number.
    ScriptDocument(Shell& shell, ScriptServer& server, EditorPrompts& prompts, EditorState& state);

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption) { caption_ = caption; }
    bool Modified() const { return modified_; }
    // Every editing action: the caption gets its "*" once.
    void MarkChanged();
    // The window is shown: no "*", not modified.
    void Shown();

    // 1-based position in the whole text where the next search begins.
    std::int64_t SearchPos() const { return searchPos_; }
    void SetSearchPos(std::int64_t offset) { searchPos_ = offset + 1; }
    // The next match of `what` in the lines; shows the failure when there is none.
    SearchResult Find(const ScriptLines& lines, const std::string& what);

    // ".qzs": the lines as text; ".qzx": the server's encryption of the text under a password
    // asked for; any other name is refused. The file is replaced only when everything before
    // succeeded. True when saved.
    bool SaveToFile(const std::string& fileName, const ScriptLines& lines);
    // File Save: the caption is the file name. Refused in debug mode.
    bool Save(const ScriptLines& lines, bool debugMode);
    // File Save As: the name is asked for. Refused in debug mode.
    bool SaveAs(const ScriptLines& lines, bool debugMode);
    // Stores the lines on the server under the first word of `internalName`.
    void Store(const std::string& internalName, const ScriptLines& lines);
    // May the window close? Debug windows may not; unsaved changes are offered for saving
    // (without Cancel while the main window closes all windows).
    bool MayClose(const ScriptLines& lines, bool debugMode, bool closingAll);

private:
    void Saved(const std::string& fileName);

    Shell& shell_;
    ScriptServer& server_;
    EditorPrompts& prompts_;
    std::string caption_;
    bool modified_ = false;
    std::int64_t searchPos_ = 1;
};

}  // namespace Korvane
