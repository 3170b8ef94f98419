/*
 * Keeps a script window's caption and modified flag in step with its text and writes that text
 * out. Save and SaveAs both end in SaveToFile, which picks plain or encrypted output by the file
 * name and calls Saved once the write has succeeded. The lines are passed in on each call, so the
 * document holds no copy of them. Server and file errors are shown through the shell instead of
 * reaching the caller.
 */
#include "frontend/core/editor/script_document.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "frontend/core/editor/password_entry.h"
#include "frontend/core/link/server_interface.h"
#include "frontend/core/util/words.h"

namespace Korvane {
namespace {

bool Contains(const std::string& name, const char* lower, const char* upper) {
    return name.find(lower) != std::string::npos || name.find(upper) != std::string::npos;
}

// Written beside the file and renamed over it, so a failed save never leaves half a file.
void WriteReplacing(const std::string& fileName, const std::string& text) {
    const std::string temporary = fileName + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << text;
        // Flushing brings a write error into the stream state while the temporary file can still
        // be dropped.
        file.flush();
        if (!file) {
            const int error = errno ? errno : EIO;
            file.close();
            std::remove(temporary.c_str());
            throw std::system_error(error, std::generic_category(), "Cannot write file \"" + fileName + "\"");
        }
    }
    if (std::rename(temporary.c_str(), fileName.c_str()) != 0) {
        // Taken before remove, which may change errno.
        const int error = errno;
        std::remove(temporary.c_str());
        throw std::system_error(error, std::generic_category(), "Cannot write file \"" + fileName + "\"");
    }
}

}  // namespace

// NewScriptCaption advances the shared counter by reference, so the next window gets another
// number.
ScriptDocument::ScriptDocument(Shell& shell, ScriptServer& server, EditorPrompts& prompts, EditorState& state)
    : shell_(shell), server_(server), prompts_(prompts), caption_(NewScriptCaption(state.scriptWindowCount)) {}

void ScriptDocument::MarkChanged() {
    caption_ = MarkedCaption(caption_);
    modified_ = true;
}

void ScriptDocument::Shown() {
    caption_ = UnmarkedCaption(caption_);
    modified_ = false;
}

void ScriptDocument::Saved(const std::string& fileName) {
    caption_ = fileName;
    modified_ = false;
}

SearchResult ScriptDocument::Find(const ScriptLines& lines, const std::string& what) {
    const SearchResult result = FindNext(EditorText(lines), what, searchPos_);
    // Starting behind the match makes a repeated call find the next one.
    searchPos_ = result.nextSearchPos;
    if (!result.found) shell_.ShowError(NotFoundMessage(what));
    return result;
}

bool ScriptDocument::SaveToFile(const std::string& fileName, const ScriptLines& lines) {
    try {
        if (Contains(fileName, ".qzs", ".QZS")) {
            WriteReplacing(fileName, EditorText(lines));
        } else if (Contains(fileName, ".qzx", ".QZX")) {
            // Overwritten when this branch is left, by return or by exception.
            PasswordUse password;
            if (!prompts_.AskPassword(password.Text())) return false;
            std::string encrypted;
            {
                // Covers the server call only: the password prompt comes before it, the file write
                // after it.
                const BusyBracket busy(shell_, false);
                std::string request = "encryptscript " + password.Text() + " " + EditorText(lines);
                encrypted = server_.ExecCmd(request, false);
                ForgetPassword(request);
            }
            WriteReplacing(fileName, encrypted);
        } else {
            shell_.ShowError("Can not save file, use extension .qzs or .qzx");
            return false;
        }
    } catch (const EServerInterface& e) {
        shell_.ShowError(e.what());
        return false;
    } catch (const std::system_error& e) {
        shell_.ShowError(e.what());
        return false;
    }
    // A failed or cancelled save does not get here and keeps the old caption and modified flag.
    Saved(fileName);
    return true;
}

bool ScriptDocument::Save(const ScriptLines& lines, bool debugMode) {
    if (debugMode) {
        shell_.ShowError("can not save script in debug mode");
        return false;
    }
    // The caption doubles as the file name: "a.qzs*" saves to "a.qzs". A new window's "script0"
    // has no accepted extension, so SaveToFile refuses it.
    return SaveToFile(UnmarkedCaption(caption_), lines);
}

bool ScriptDocument::SaveAs(const ScriptLines& lines, bool debugMode) {
    if (debugMode) {
        shell_.ShowError("can not save script in debug mode");
        return false;
    }
    std::string fileName;
    if (!prompts_.AskScriptFileName(UnmarkedCaption(caption_), fileName)) return false;
    return SaveToFile(fileName, lines);
}

// Leaves the modified flag alone, so a script stored on the server still counts as unsaved.
void ScriptDocument::Store(const std::string& internalName, const ScriptLines& lines) {
    if (internalName.empty()) {
        shell_.ShowError("no internal script name specified");
        return;
    }
    const BusyBracket busy(shell_, false);
    try {
        server_.ExecCmd("setscript " + GetFirstWord(internalName) + " " + EditorText(lines), false);
    } catch (const EServerInterface& e) {
        shell_.ShowError(e.what());
    }
}

bool ScriptDocument::MayClose(const ScriptLines& lines, bool debugMode, bool closingAll) {
    if (debugMode) {
        shell_.ShowError("Can not close script in debugmode, first abort script with control Y");
        return false;
    }
    if (!modified_) return true;
    switch (prompts_.Confirm("save script: " + UnmarkedCaption(caption_), !closingAll)) {
        // The save's result decides: a cancelled password prompt or a write error keeps the window
        // open.
        case EditorPrompts::Answer::Yes: return Save(lines, false);
        case EditorPrompts::Answer::No: return true;
        case EditorPrompts::Answer::Cancel: break;
    }
    return false;
}

}  // namespace Korvane
