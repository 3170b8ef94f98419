// Which statements the client carries out, and the scripts a script calls: each runs in a
// debug window of its own, nested inside the caller's run.

#include <filesystem>

#include "frontend/core/config/init_file.h"
#include "frontend/core/link/server_interface.h"
#include "frontend/core/script/script_executor.h"
#include "frontend/core/script/script_words.h"
#include "frontend/core/util/text_files.h"
#include "frontend/core/util/words.h"

namespace Korvane {
namespace {

using script_words::Lower;
using script_words::Unquoted;

// Raises the window's debug depth while it waits for a script it called.
class DepthRaise {
public:
    // A depth above zero makes the window's Execute and Reset return at once and its Continue and
    // step buttons only set flags, so the caller cannot start a second run of itself while the
    // called script is active.
    explicit DepthRaise(ScriptExecutor& window) : window_(window) { window_.SetDebugDepth(window_.DebugDepth() + 1); }
    // The destructor lowers the depth on an exception too; otherwise the window would stay in
    // debug mode.
    ~DepthRaise() { window_.SetDebugDepth(window_.DebugDepth() - 1); }
    DepthRaise(const DepthRaise&) = delete;
    DepthRaise& operator=(const DepthRaise&) = delete;

private:
    ScriptExecutor& window_;
};

}  // namespace

// The call and guiform tests search the whole line, because in "$r = lcall ..." the keyword is not
// the first word. "lcallx " does not match the first test, as an "x" stands where the blank is
// expected. Only then is the first word tried as control flow, and client statements come last.
bool ScriptExecutor::ExecLocalStatement(const std::string& line, std::string& result) {
    const std::string lower = Lower(line);
    if (lower.find("lcall ") != std::string::npos) {
        CallScript(line, false);
        return true;
    }
    if (lower.find("lcallx ") != std::string::npos) {
        CallScript(line, true);
        return true;
    }
    if (lower.find("guiform") != std::string::npos) {
        GuiForm(line, result);
        return true;
    }
    if (ExecControlFlow(Lower(GetFirstWord(line)), line, result)) return true;
    return ExecClientStatement(line, result);
}

void ScriptExecutor::CallScript(const std::string& line, bool encrypted) {
    std::string text = line;
    ScriptFileRun run;
    // For "$r = lcall a.txt 1 2" the variable becomes "r", then "=" and the keyword are removed,
    // a.txt becomes the file name and "1 2" the parameters.
    if (GetFirstWord(text).starts_with('$') && GetNthWord(2, text) == "=") {
        run.resultVar = RemoveFirstWord(text).substr(1);
        RemoveFirstWord(text);
    }
    RemoveFirstWord(text);
    const auto valueOf = [&](const std::string& word, bool& fromServer) {
        fromServer = word.size() >= 2 && word.front() == '$';
        return fromServer ? Evaluate(word) : word;
    };
    bool fromServer = false;
    run.fileName = valueOf(RemoveFirstWord(text), fromServer);
    CheckFileWord(encrypted ? "lcallx" : "lcall", run.fileName, fromServer);
    run.fileName = Unquoted(run.fileName);
    if (encrypted) {
        // The password may be a "$" word too, but only the file word needs the user's
        // confirmation, so its origin is ignored.
        bool unused = false;
        run.password = valueOf(RemoveFirstWord(text), unused);
    }
    run.parameters = TrimLeft(text);
    run.currentImage = currentImageName_;
    // Set while the caller is being stepped into, so the called script stops at its first line
    // instead of running at once.
    run.startStopped = stepIntoRequest_;
    // The caller's permission is handed down, so a script barred from local files cannot reach
    // them by calling another one.
    run.localFilesAllowed = localFilesAllowed_;
    bool done = false;
    {
        // The inner block lowers the depth again before the caller moves on. Until then the
        // counter stays on the calling line.
        const DepthRaise waiting(*this);
        done = RunScriptFile(host_, state_, run);
    }
    NextLine();
    if (!done) throw EScript("");
}

void ScriptExecutor::GuiForm(const std::string& line, std::string& result) {
    std::string text = line;
    // The first word is taken off before substitution, so a target such as "$r" keeps its name
    // instead of being replaced by its value.
    const std::string first = RemoveFirstWord(text);
    if (Lower(first) == "guiform") {
        result = host_.Desktop().ShowDialogFromText(SubstituteLocalVars(SubstituteVarValues(text).text));
        NextLine();
        return;
    }
    std::string rest = SubstituteLocalVars(SubstituteVarValues(text).text);
    // What is left begins with "=" and "guiform"; both go, leaving the dialog's description.
    RemoveNWords(rest, 2);
    rest = SubstituteParams(rest);
    // Refreshes the variables window before the dialog opens and again after the assignment, when
    // the option is on.
    if (host_.Desktop().SynchroniseScripts()) host_.Desktop().SynchroniseVars();
    result = host_.Desktop().ShowDialogFromText(rest);
    server_.ExecCmd(first + " = \"" + result + "\"", true);
    if (host_.Desktop().SynchroniseScripts()) host_.Desktop().SynchroniseVars();
    NextLine();
}

bool RunScriptFile(ScriptHost& opener, ScriptRunState& state, const ScriptFileRun& run) {
    std::error_code error;
    // The error_code form returns false instead of throwing, so an unreadable path ends in the
    // same message as a missing file. No window is open yet.
    if (!std::filesystem::is_regular_file(run.fileName, error)) {
        throw EScript("script not found with name " + run.fileName);
    }
    // The count is shared through the run state, so a script that calls itself is stopped here
    // rather than opening windows without end.
    if (state.callDepth >= ScriptRunState::kMaxCallDepth) {
        throw EScript("more than " + std::to_string(ScriptRunState::kMaxCallDepth) + " nested script runs, script " +
                      run.fileName + " not started");
    }
    ++state.callDepth;
    // Takes the increment back on every way out, exceptions included.
    struct DepthGuard {
        int& depth;
        ~DepthGuard() { --depth; }
    } depthGuard{state.callDepth};
    ScriptExecutor& window = opener.OpenDebugWindow(run.fileName + " (debug)");
    bool done = false;
    std::string result;
    try {
        // Depth 1 turns the new window's buttons into requests, which the loop below waits for.
        window.SetDebugDepth(1);
        window.SetLocalFilesAllowed(run.localFilesAllowed);
        std::string text = ReadFileToString(window.shell_, run.fileName);
        // Script files may end their lines in CR LF.
        std::erase(text, '\r');
        window.Host().SetText(text);
        if (!run.password.empty()) {
            // The text must be decrypted and set before the first run, because RunLines takes its
            // lines from the window.
            text = window.Server().ExecCmd("decryptscript " + run.password + " " + text, false);
            window.Host().SetText(text);
        }
        window.SetScriptParams(run.currentImage, run.parameters);
        window.SetProgramCounter(0);
        if (!run.startStopped) done = window.RunLines(0, result, false);
        while (!done && !state.abortScripts) {
            // Old requests are cleared before waiting, not before the run: stepIntoRequest_ must
            // still be set during RunLines, where CallScript reads it for a nested call.
            window.continueRequest_ = window.stepRequest_ = window.stepIntoRequest_ = false;
            while (!window.continueRequest_ && !window.stepRequest_ && !window.stepIntoRequest_ &&
                   !state.abortScripts) {
                // Button handlers run inside this call and set the request or abort flags that end
                // the wait.
                window.Host().WaitForMessage();
            }
            if (state.abortScripts) break;
            done = window.RunLines(window.ProgramCounter(), result, window.stepRequest_ || window.stepIntoRequest_);
        }
        if (!run.resultVar.empty() && !result.empty()) {
            window.Server().ExecCmd("setvar &$" + run.resultVar + " " + result, false);
        }
    } catch (...) {
        // A script that failed midway keeps its window, restored so that the user can see it; a
        // finished or aborted one is freed.
        if (done || state.abortScripts) {
            opener.FreeDebugWindow(window);
        } else {
            window.Host().RestoreWindow();
        }
        throw;
    }
    opener.FreeDebugWindow(window);
    return true;
}

bool RunScriptOperation(ScriptHost& opener, ScriptRunState& state, const TInitFile& iniFile, const std::string& section,
                        const std::string& activeImage, const std::string& parameters) {
    // The remaining defaults apply: no password, no result variable, no stop at the first line,
    // and local file statements allowed.
    ScriptFileRun run;
    run.fileName = iniFile.ReadString(section, "script");
    run.currentImage = activeImage;
    run.parameters = parameters;
    return RunScriptFile(opener, state, run);
}

}  // namespace Korvane
