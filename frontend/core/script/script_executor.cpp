/*
 * Drives a script window: RunLines copies the window's lines, joins continuations, substitutes
 * parameters and local names, and hands each statement to the client code or else to the server.
 * The program counter outlives a run, so Continue and the step buttons resume where the last one
 * stopped. In debug mode those buttons only set flags that the loop in RunScriptFile picks up. The
 * abort flag lies in the shared run state, so it ends nested runs together and must be cleared
 * before a new start.
 */
#include "frontend/core/script/script_executor.h"

#include <cstdint>
#include <exception>

#include "frontend/core/link/server_interface.h"
#include "frontend/core/util/coords.h"
#include "frontend/core/util/words.h"

namespace Korvane {

ScriptExecutor::ScriptExecutor(ScriptHost& host, ScriptServer& server, Shell& shell, ScriptRunState& state)
    : host_(host), server_(server), shell_(shell), state_(state) {}

void ScriptExecutor::Fail(const std::string& message) const { throw EScript(message + LineNr()); }

std::string ScriptExecutor::Evaluate(const std::string& expression) {
    return server_.ExecCmd("= " + expression, false);
}

void ScriptExecutor::SetProgramCounter(int line) {
    // No range check is made here; RunLines tests the counter before it reads a line.
    programCounter_ = line;
    host_.ShowProgramCounter(line);
}

void ScriptExecutor::SetScriptParams(const std::string& currentImage, std::string parameters) {
    // Words are collected in a local array first, so too many parameters raise the error with the
    // old image and parameters still in place.
    std::array<std::string, kMaxParams> read;
    for (auto& param : read) param = RemoveFirstWord(parameters);
    if (!TrimLeft(parameters).empty()) {
        throw EScript("too many parameters, max number of script parameters = " + std::to_string(kMaxParams));
    }
    currentImageName_ = currentImage;
    params_ = read;
}

void ScriptExecutor::ClearScriptParams() { params_ = {}; }

std::string ScriptExecutor::GetLogicalLine() {
    std::string line = lines_[programCounter_];
    while (!line.empty() && line.back() == '\\' && programCounter_ + 1 < static_cast<int>(lines_.size())) {
        line.pop_back();
        NextLine();
        line += " " + lines_[programCounter_];
    }
    // A continuation mark on the last line has nothing to join.
    if (!line.empty() && line.back() == '\\') line.pop_back();
    return line;
}

bool ScriptExecutor::RunLines(int start, std::string& result, bool singleStep) {
    host_.RunStarted();
    bool finished = true;
    std::string held;
    std::exception_ptr other;
    try {
        lines_ = host_.Lines();
        SetProgramCounter(start);
        stopRequest_ = false;
        while (!stopRequest_ && !state_.abortScripts) {
            if (programCounter_ < 0 || programCounter_ >= static_cast<int>(lines_.size())) break;
            if (lines_[programCounter_].empty()) {
                NextLine();
            } else {
                std::string line = GetLogicalLine();
                const std::string first = GetFirstWord(line);
                if (first.size() >= 2 && first.starts_with("//")) {
                    NextLine();
                } else if (first == "break") {
                    if (state_.breakDisableCount < 1) stopRequest_ = true;
                    // Moves on even when the break stops the run, so Continue does not meet the
                    // same break again.
                    NextLine();
                } else {
                    line = SubstituteLocalVars(SubstituteParams(line));
                    // Client statements set the counter themselves, since control flow may jump;
                    // only server lines are advanced here.
                    if (!ExecLocalStatement(line, result)) {
                        result = server_.ExecCmd(line, true);
                        NextLine();
                    }
                    if (!result.empty()) shell_.ShowStatus(result);
                }
            }
            // Lets the Stop, Abort and Jump handlers act between two lines.
            host_.ProcessMessages();
            if (singleStep) stopRequest_ = true;
        }
        // A single step on the last line still returns false; the next run finds the counter past
        // the end and returns true.
        if (stopRequest_) finished = false;
    } catch (const EScript& e) {
        held = e.what();
        finished = false;
    } catch (const EServerInterface& e) {
        held = e.what();
        finished = false;
    } catch (...) {
        // Passes on after the clean-up.
        other = std::current_exception();
    }
    // The clean-up from here on follows success and failure alike, and errors are shown or passed
    // on only after it.
    lastResult_ = result;
    host_.RunEnded();
    if (host_.Desktop().SynchroniseScripts()) {
        host_.Desktop().SynchroniseImages();
        host_.Desktop().SynchroniseVars();
    }
    host_.Desktop().SetLogModeFromIni();
    if (!held.empty()) shell_.ShowError(held);
    if (other) std::rethrow_exception(other);
    return finished;
}

void ScriptExecutor::Execute() {
    // Execute and Reset belong to ordinary windows; a window in debug mode only takes requests.
    if (debugDepth_ > 0) return;
    ClearScriptParams();
    state_.abortScripts = false;
    std::string result;
    RunLines(0, result, false);
}

void ScriptExecutor::Continue() {
    state_.abortScripts = false;
    if (debugDepth_ > 0) {
        continueRequest_ = true;
        return;
    }
    std::string result;
    RunLines(programCounter_, result, false);
}

void ScriptExecutor::SingleStep() {
    state_.abortScripts = false;
    if (debugDepth_ > 0) {
        stepRequest_ = true;
        return;
    }
    std::string result;
    RunLines(programCounter_, result, true);
}

void ScriptExecutor::StepInto() {
    state_.abortScripts = false;
    // The flag has to last for the whole step, because CallScript reads it. An ordinary window
    // clears it here, also on an exception; in debug mode RunScriptFile does so.
    stepIntoRequest_ = true;
    if (debugDepth_ > 0) return;
    std::string result;
    try {
        RunLines(programCounter_, result, true);
    } catch (...) {
        stepIntoRequest_ = false;
        throw;
    }
    stepIntoRequest_ = false;
}

void ScriptExecutor::Reset() {
    if (debugDepth_ > 0) return;
    state_.abortScripts = false;
    SetProgramCounter(0);
}

void ScriptExecutor::Jump(const std::string& lineNumberText) {
    const std::int64_t line = StrToIntDef(Trim(lineNumberText), 0);
    // Text that is no number counts as 0 and is ignored. "5" sets the counter to 4, and nothing
    // runs until the next button.
    if (line > 0 && line <= INT32_MAX) SetProgramCounter(static_cast<int>(line - 1));
}

}  // namespace Korvane
