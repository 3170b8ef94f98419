#pragma once
// Runs the lines of one script window one at a time: the program counter, the script
// parameters and "$$" local variables substituted on each line, the control flow and the
// client-side statements carried out here, every other line sent to the server unchanged.
// Conditions, bounds and values are evaluated by the server ("= <expression>").

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "frontend/core/script/script_error.h"
#include "frontend/core/script/script_host.h"
#include "frontend/core/script/script_server.h"
#include "frontend/core/script/script_state.h"
#include "frontend/core/shell/shell.h"

namespace Korvane {

struct ScriptFileRun;

class ScriptExecutor {
public:
    static constexpr int kMaxParams = 25;

    ScriptExecutor(ScriptHost& host, ScriptServer& server, Shell& shell, ScriptRunState& state);
    ScriptExecutor(const ScriptExecutor&) = delete;
    ScriptExecutor& operator=(const ScriptExecutor&) = delete;

    // Runs the window's lines from `start`. True when the run reached the end of the script or
    // was aborted; false when it stopped (enabled break, single step, a failure, which is shown
    // after the clean-up). `result` receives every answer and statement value.
    bool RunLines(int start, std::string& result, bool singleStep);

    // The first 25 words of `parameters`; a 26th raises EScript.
    void SetScriptParams(const std::string& currentImage, std::string parameters);
    void ClearScriptParams();
    void SetProgramCounter(int line);
    void NextLine() { SetProgramCounter(programCounter_ + 1); }
    int ProgramCounter() const { return programCounter_; }

    // The buttons of the window. In debug mode Continue, Single step and Step into only
    // request the next run of the waiting debug window, and Execute and Reset do nothing.
    void Execute();
    void Continue();
    void SingleStep();
    void StepInto();
    void Reset();
    void Abort() { state_.abortScripts = true; }
    void Jump(const std::string& lineNumberText);
    void Stop() { stopRequest_ = true; }

    int DebugDepth() const { return debugDepth_; }
    void SetDebugDepth(int depth) { debugDepth_ = depth; }
    // Local file statements are allowed (on for the scripts the user opens).
    void SetLocalFilesAllowed(bool allowed) { localFilesAllowed_ = allowed; }
    bool LocalFilesAllowed() const { return localFilesAllowed_; }
    // Each "$$" name met in this window and its server variable, in the order met.
    const std::vector<std::pair<std::string, std::string>>& LocalVarMap() const { return localVarMap_; }
    // When the window goes: removes the server variables of its local names (nothing is sent
    // for a window that never mapped one) and forgets them. Server errors pass on.
    void RemoveLocalVars();
    const std::string& LastResult() const { return lastResult_; }

    // Writes the image as the front end displays it to a local BMP file; a quoted file word
    // gives the name between its first two double quotes.
    void LWriteBMP(const std::string& fileWord, const std::string& image);

    ScriptHost& Host() { return host_; }
    ScriptServer& Server() { return server_; }

    // The substitutions, each applied to the line at the program counter.
    std::string SubstituteParams(const std::string& line);
    std::string SubstituteLocalVars(const std::string& line);
    std::string MapLocalVar(const std::string& name);
    // A text with its "$" words replaced by their values; `fromServer` marks the characters
    // that came from a value.
    struct Substituted {
        std::string text;
        std::vector<bool> fromServer;
    };
    Substituted SubstituteVarValues(const std::string& text);

private:
    friend bool RunScriptFile(ScriptHost& opener, ScriptRunState& state, const ScriptFileRun& run);

    class TInitFile;
    // The script of a menu operation whose dialog kind is "scriptparam": the file named by the
    // section's "script" key runs at once with the confirmed dialog values as its parameters and
    // the active image window's image (empty: none) as its current image.
    bool RunScriptOperation(ScriptHost& opener, ScriptRunState& state, const TInitFile& iniFile,
                            const std::string& section, const std::string& activeImage, const std::string& parameters);

    // The line at the program counter with its continuation lines; the counter ends on the last.
    std::string GetLogicalLine();
    // True when the line was a statement of the client.
    bool ExecLocalStatement(const std::string& line, std::string& result);
    bool ExecControlFlow(const std::string& keyword, const std::string& line, std::string& result);
    bool ExecClientStatement(const std::string& line, std::string& result);
    bool ExecLocalFileStatement(const std::string& keyword, const std::string& variable, const std::string& text,
                                std::string& result);
    static bool IsLocalFileKeyword(const std::string& keyword);
    void CallScript(const std::string& line, bool encrypted);
    void GuiForm(const std::string& line, std::string& result);

    // Control flow.
    void IfStatement(const std::string& rest);
    void ElseStatement();
    void WhileStatement(const std::string& rest);
    void EndWhileStatement();
    void ForStatement(const std::string& rest);
    void EndForStatement();
    void SwitchStatement(const std::string& rest);
    void CaseStatement();
    void GotoStatement(const std::string& rest);
    void ReturnStatement(const std::string& rest, std::string& result);
    struct BlockScan;
    bool ScanForward(int& index, const BlockScan& scan, const std::string& value) const;
    bool ScanBackward(int& index, const char* open, const char* close) const;

    // The 1-based number of the line at the program counter, for messages.
    std::string LineNr() const { return std::to_string(programCounter_ + 1); }
    [[noreturn]] void Fail(const std::string& message) const;
    std::string Evaluate(const std::string& expression);
    // Refused unless local file statements are allowed; a file word that came from a server
    // value must be confirmed by the user.
    void CheckLocalFiles(const std::string& keyword) const;
    void CheckFileWord(const std::string& keyword, const std::string& file, bool fromServer) const;

    ScriptHost& host_;
    ScriptServer& server_;
    Shell& shell_;
    ScriptRunState& state_;
    std::vector<std::string> lines_;
    int programCounter_ = 0;
    bool stopRequest_ = false;
    bool continueRequest_ = false;
    bool stepRequest_ = false;
    bool stepIntoRequest_ = false;
    std::array<std::string, kMaxParams> params_;
    std::string currentImageName_;
    std::vector<std::pair<std::string, std::string>> localVarMap_;
    int debugDepth_ = 0;
    bool localFilesAllowed_ = true;
    std::string lastResult_;
};

// Opens the script file in a debug window of `opener` and runs it: at once, or stopped at its
// first line (Step into). The window waits for its Continue, Single step and Step into
// between runs, and is freed when the script has finished or all scripts are aborted. A
// non-empty result is stored in the server variable `resultVar` when one is named. True when
// the script finished or was aborted.
struct ScriptFileRun {
    std::string fileName;
    std::string password;
    std::string currentImage;
    bool startStopped = false;
    std::string resultVar;
    std::string parameters;
    bool localFilesAllowed = true;
};
bool RunScriptFile(ScriptHost& opener, ScriptRunState& state, const ScriptFileRun& run);

class TInitFile;
// The script of a menu operation whose dialog kind is "scriptparam": the file named by the
// section's "script" key runs at once with the confirmed dialog values as its parameters and
// the active image window's image (empty: none) as its current image.
bool RunScriptOperation(ScriptHost& opener, ScriptRunState& state, const TInitFile& iniFile, const std::string& section,
                        const std::string& activeImage, const std::string& parameters);

}  // namespace Korvane
