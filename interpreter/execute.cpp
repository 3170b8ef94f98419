/*
 * Runs one command line in two stages. The parsing stage drops comment lines, settles plain
 * assignments completely and returns empty text for both; only a command comes back, variables
 * expanded, to be looked up and run. The stages share the target slot of the current depth:
 * parsing fills or clears it, and a filled slot makes the command's answer go into that variable
 * as well as the reply.
 */
#include <iostream>
#include <sstream>

#include "base/word_text.h"
#include "interpreter/cmd_interpreter.h"
#include "interpreter/nesting_guard.h"

using QZ_Util::FirstWord;
using QZ_Util::ToLower;

namespace {
// Coordinate-like texts such as (10,20) are stored as written, never evaluated.
bool LooksLikeCoordinate(const std::string& text) {
    const auto open = text.find('(');
    if (open == std::string::npos) return false;
    const auto comma = text.find(',', open + 1);
    if (comma == std::string::npos) return false;
    return text.find(')', comma + 1) != std::string::npos;
}

std::string WithoutTrailingBlanks(std::string text) {
    const auto last = text.find_last_not_of(' ');
    text.erase(last == std::string::npos ? 0 : last + 1);
    return text;
}
}  // namespace

void CmdInterpreter::Execute(std::istream& args, std::ostream& reply) {
    // Raises depth first, from -1 to 0 for the outermost line, so it can index the target slots;
    // the guard lowers it again even when the check below throws.
    const NestingGuard nesting(depth);
    if (depth >= kMaxDepth) throw Error("[CmdInterpreter::Execute] nesting depth too large");

    if (!args.good()) {
        args.clear();
        std::cout << std::endl << "[CmdInterpreter::Execute] Warning: Error in input stream, stream is reset" << std::endl;
    }
    const std::string text = ParseAssignment(args, reply);

    std::istringstream line(text);
    std::string word;
    if (!(line >> word)) return;
    const auto it = cmdTable.find(ToLower(word));
    if (it == cmdTable.end()) throw Error("[CmdInterpreter::Execute] no command with name: " + word);

    Command& command = *it->second.command;
    const std::string target = assignTargets[depth];
    if (target.empty()) {
        command.Run(line, reply);
        return;
    }
    // The answer is collected apart, so a command that throws stores nothing and leaves none of
    // its output in the reply; the precision is copied so numbers print as they would directly.
    std::ostringstream capture;
    capture.precision(reply.precision());
    command.Run(line, capture);
    const std::string captured = capture.str();
    SetVar(target, captured);
    reply << captured;
}

std::string CmdInterpreter::ParseAssignment(std::istream& args, std::ostream& reply) {
    std::string line;
    std::getline(args, line);
    if (FirstWord(line) == "//") return {};
    line += '\n';

    std::string& target = assignTargets[depth];
    const auto eq = line.find('=');
    // A quote before the first equals sign makes the line an ordinary command, so an equals sign
    // inside quoted text assigns nothing.
    if (eq == std::string::npos || line.find('"') < eq) {
        target.clear();
        return ExpandVars(line);
    }
    if (const auto dollar = line.find('$'); dollar < eq) {
        const auto blank = line.find(' ', dollar + 1);
        // With "$a = 5" the dollar is at 0 and the blank at 2, so one character is taken: a.
        target = line.substr(dollar + 1, blank == std::string::npos ? std::string::npos : blank - dollar - 1);
    } else if (eq != 0) {
        throw Error("[CmdInterpreter::Execute] no $ found for variable name in assignment");
    } else {
        target.clear();
    }

    // The newline appended above guarantees a character that is not a blank.
    const std::string rhs = line.substr(line.find_first_not_of(' ', eq + 1));
    if (rhs[0] == '"') {
        const auto end = rhs.find_first_of("\"\n\r", 1);
        const std::string value = rhs.substr(1, end == std::string::npos ? std::string::npos : end - 1);
        if (!target.empty()) SetVar(target, value);
        reply << value;
        return {};
    }
    if (IsCmd(FirstWord(rhs))) return ExpandVars(rhs);

    const std::string expr = rhs.substr(0, rhs.find_first_of("\"\n\r"));
    const std::string value = WithoutTrailingBlanks(LooksLikeCoordinate(expr) ? expr : EvalExpression(expr));
    if (!target.empty()) SetVar(target, value);
    reply << value;
    return {};
}
