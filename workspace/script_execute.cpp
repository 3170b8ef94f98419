/*
 * Runs a script's lines one after another until a "return" or the end. PreProcessScript first
 * fills in parameters and local names; then the loop hands control statements to the functions
 * that move the index and sends other lines to ExecRequest. A line that calls a script comes back
 * here through ExecRequest, one level deeper, with its own lines, index and local names.
 */
#include "base/word_text.h"
#include "interpreter/nesting_guard.h"
#include "workspace/korvsys_cmd_int.h"
#include "workspace/script_control_flow.h"

namespace QZ_Korvcore_V3 {

using QZ_Util::PopFirstWord;

namespace {

// The number counts prepared lines, so after joined continuation lines or a folded expected answer
// it is lower than in the script's source.
std::string ScriptSuffix(int index, const std::string& scriptName) {
    return "\n[ExecuteScript] in line " + std::to_string(index + 1) + " of script " + scriptName;
}

}  // namespace

std::string KorvsysCmdInt::ExecuteScript(const std::string& scriptName, const std::string& callParameters,
                                         std::vector<std::string>& lines) {
    // Scripts that call themselves, directly or through others, end here instead of in a
    // stack overflow.
    if (scriptDepth >= kMaxScriptDepth) {
        throw Error("[ExecuteScript] more than " + std::to_string(kMaxScriptDepth) +
                    " nested script runs, script " + scriptName + " not started");
    }
    const NestingGuard depthGuard(scriptDepth);

    std::map<std::string, std::string> localNames;
    // This rewrites the caller's lines and may shorten them, so the count is taken afterwards. It
    // stands outside the try block: its errors get no line suffix from this run.
    PreProcessScript(callParameters, lines, localNames);
    if (lines.size() > static_cast<std::size_t>(INT32_MAX)) throw Error("[ExecuteScript] script too long");
    const int count = static_cast<int>(lines.size());

    // Only a normal end removes the run's local variables; after an error they stay for
    // inspection.
    const auto endRun = [&](std::string result) {
        for (const auto& entry : localNames) cmdInt.RemoveVar(entry.second);
        return result;
    };

    int index = 0;
    try {
        while (index < count) {
            const std::string& line = lines[index];
            const std::string word = QZ_Util::ToLower(QZ_Util::FirstWord(line));
            if (word == "if") IfCmd(index, lines, *this);
            else if (word == "else") ElseCmd(index, lines);
            else if (word == "while") WhileCmd(index, lines, *this);
            else if (word == "endwhile") EndWhileCmd(index, lines);
            else if (word == "for") ForCmd(index, lines, *this);
            else if (word == "endfor") EndForCmd(index, lines, *this);
            else if (word == "switch") SwitchCmd(index, lines, *this);
            else if (word == "case" || word == "default") CaseCmd(index, lines);
            else if (word == "goto") GoToCmd(index, lines);
            else if (word == "endif" || word == "endswitch" || word == "label") ++index;
            else if (word == "return") {
                std::string rest = line;
                PopFirstWord(rest);
                // The value is computed before endRun removes the local variables, which the
                // expression may use.
                return endRun(StripElapsedTime(ExecRequest("= " + rest)));
            } else {
                // The line's answer is dropped here; only "return" gives the script a result.
                ExecRequest(line);
                ++index;
            }
        }
    } catch (const Error& e) {
        // The error keeps its type and gains this run's line. Nested runs each add one, innermost
        // first, so the text reads as a call trace.
        throw Error(e.Text() + ScriptSuffix(index, scriptName));
    } catch (const QZ_Util::Error& e) {
        throw QZ_Util::Error(e.Text() + ScriptSuffix(index, scriptName));
    } catch (const CmdInterpreter::Error& e) {
        throw CmdInterpreter::Error(e.Text() + ScriptSuffix(index, scriptName));
    } catch (const korv_detail::TextError& e) {
        // The errors of the families above the workspace (networks, genetic algorithm, ...)
        // get the line too, as library errors of the same text.
        throw Error(e.Text() + ScriptSuffix(index, scriptName));
    }
    return endRun({});
}

}  // namespace QZ_Korvcore_V3
