// The control flow of scripts, carried out on the client so that every jump is a visible move
// of the program counter. Conditions, bounds and switch values are evaluated by the server.

#include "frontend/core/script/script_executor.h"
#include "frontend/core/script/script_words.h"
#include "frontend/core/util/words.h"

namespace Korvane {
namespace {

using script_words::Lower;

// Lowercased, so the block words of a script match in any case.
std::string BlockWord(const std::string& line) { return Lower(GetFirstWord(line)); }

// The parts of a for line: "$i = 1 to 10 do" gives variable "$i", assignment "$i = 1", bound "10"
// and down false.
struct ForHeader {
    std::string variable;
    std::string assignment;  // variable, "=" and the start
    std::string bound;
    bool down = false;
};

}  // namespace

// The words that open and close a block, and whether a line on the way ends the scan.
struct ScriptExecutor::BlockScan {
    // Both words are compared with a lowercased first word, so they must be given in lower case.
    const char* open;
    const char* close;
    // "else" at depth 1 (if), or the branches of a switch ("case" with the value, "default").
    enum class Stop { AtClose, Else, Branch } stop = Stop::AtClose;
};

// Starts on the line after index at depth 1, as if the opening line had just been read. On success
// index is the line that ended the scan; on failure it is left on the last line. A nested block is
// passed over: an inner "if" raises the depth to 2 and its "endif" brings it back to 1, so an
// "else" in between does not count for the outer "if".
bool ScriptExecutor::ScanForward(int& index, const BlockScan& scan, const std::string& value) const {
    const int last = static_cast<int>(lines_.size()) - 1;
    int depth = 1;
    while (index < last) {
        ++index;
        const std::string word = BlockWord(lines_[index]);
        if (word == scan.open) ++depth;
        else if (word == scan.close) --depth;
        if (depth == 0) return true;
        if (scan.stop == BlockScan::Stop::Else && depth == 1 && word == "else") return true;
        if (scan.stop == BlockScan::Stop::Branch &&
            (word == "default" || (word == "case" && Lower(GetNthWord(2, lines_[index])) == value))) {
            return true;
        }
    }
    return false;
}

// The mirror of ScanForward: going up, a closing word deepens and an opening word ends a level. On
// success index is the matching opening line; on failure it is 0.
bool ScriptExecutor::ScanBackward(int& index, const char* open, const char* close) const {
    int depth = 1;
    while (index > 0) {
        --index;
        const std::string word = BlockWord(lines_[index]);
        if (word == close) ++depth;
        else if (word == open) --depth;
        if (depth == 0) return true;
    }
    return false;
}

// Expects the keyword in lower case and returns false for a word that is not control flow.
// "endif", "endswitch" and "label" are only markers, so reaching one just moves on to the next
// line.
bool ScriptExecutor::ExecControlFlow(const std::string& keyword, const std::string& line, std::string& result) {
    std::string rest = line;
    RemoveFirstWord(rest);
    if (keyword == "if") IfStatement(rest);
    else if (keyword == "else") ElseStatement();
    else if (keyword == "while") WhileStatement(rest);
    else if (keyword == "endwhile") EndWhileStatement();
    else if (keyword == "for") ForStatement(rest);
    else if (keyword == "endfor") EndForStatement();
    else if (keyword == "switch") SwitchStatement(rest);
    else if (keyword == "case" || keyword == "default") CaseStatement();
    else if (keyword == "goto") GotoStatement(rest);
    else if (keyword == "return") ReturnStatement(rest, result);
    else if (keyword == "endif" || keyword == "endswitch" || keyword == "label") NextLine();
    else return false;
    return true;
}

void ScriptExecutor::IfStatement(const std::string& rest) {
    std::string text = rest;
    if (Evaluate(GetUntilWord(text, "then")) == "true") return NextLine();
    // Read before the counter moves, so the error below names the "if" and not the line where the
    // scan gave up. The other block statements do the same.
    const std::string nr = LineNr();
    int index = programCounter_;
    const bool found = ScanForward(index, {"if", "endif", BlockScan::Stop::Else}, "");
    // Execution resumes after the "else" or "endif". Without either, the counter is left on the
    // last line before the exception.
    SetProgramCounter(found ? index + 1 : index);
    if (!found) throw EScript("no else or endif found for if used on line " + nr);
}

// Reached when the true branch has run to its end, since a false condition jumps past the "else"
// line. The rest up to the matching "endif" is therefore skipped.
void ScriptExecutor::ElseStatement() {
    const std::string nr = LineNr();
    int index = programCounter_;
    const bool found = ScanForward(index, {"if", "endif"}, "");
    SetProgramCounter(found ? index + 1 : index);
    if (!found) throw EScript("no endif found for else used on line " + nr);
}

void ScriptExecutor::WhileStatement(const std::string& rest) {
    std::string text = rest;
    // Runs again on every pass, because "endwhile" jumps back to this line and not into the body.
    if (Evaluate(GetUntilWord(text, "do")) == "true") return NextLine();
    const std::string nr = LineNr();
    int index = programCounter_;
    const bool found = ScanForward(index, {"while", "endwhile"}, "");
    SetProgramCounter(found ? index + 1 : index);
    if (!found) throw EScript("no endwhile found for while used on line " + nr);
}

void ScriptExecutor::EndWhileStatement() {
    const std::string nr = LineNr();
    int index = programCounter_;
    const bool found = ScanBackward(index, "while", "endwhile");
    // Lands on the "while" line itself, so that its condition is evaluated again before another
    // pass.
    SetProgramCounter(index);
    if (!found) throw EScript("no while found for endwhile used on line " + nr);
}

namespace {

ForHeader ReadForHeader(const std::string& rest, const std::string& nr) {
    ForHeader header;
    header.variable = GetFirstWord(rest);
    if (!header.variable.starts_with('$')) throw EScript("no $variable_name after for on line " + nr);
    std::string direction;
    // The space in front keeps " to " from matching inside " downto ".
    if (rest.find(" to ") != std::string::npos || rest.find(" TO ") != std::string::npos) {
        direction = "to";
    } else if (rest.find(" downto ") != std::string::npos || rest.find(" DOWNTO ") != std::string::npos) {
        direction = "downto";
    } else {
        throw EScript("no to or downto found after for on line " + nr);
    }
    std::string text = rest;
    header.assignment = GetUntilWord(text, direction);
    header.down = direction == "downto";
    // Drops the direction word, so that what remains up to "do" is the bound.
    RemoveFirstWord(text);
    header.bound = GetUntilWord(text, "do");
    return header;
}

// The condition for another pass, such as "$i <= ( 10 )". The parentheses keep a bound that is an
// expression together as one operand.
std::string ForTest(const ForHeader& header) {
    return header.variable + (header.down ? " >= ( " : " <= ( ") + header.bound + " )";
}

// Steps with the loop when forward is true and undoes that step when false. Counting up gives + 1
// forward and - 1 back; "downto" swaps the two.
std::string ForStep(const ForHeader& header, bool forward) {
    return header.variable + " = " + header.variable + (header.down != forward ? " + 1" : " - 1");
}

}  // namespace

void ScriptExecutor::ForStatement(const std::string& rest) {
    const std::string nr = LineNr();
    const ForHeader header = ReadForHeader(rest, nr);
    server_.ExecCmd(header.assignment, true);
    // Tested before the first pass: "for $i = 5 to 3" skips the body and leaves $i at 5.
    if (Evaluate(ForTest(header)) == "true") return NextLine();
    int index = programCounter_;
    const bool found = ScanForward(index, {"for", "endfor"}, "");
    SetProgramCounter(found ? index + 1 : index);
    if (!found) throw EScript("no endfor found for for statement used on line " + nr);
}

// Does the stepping itself and jumps into the body, because running the "for" line again would set
// the variable back to its start. With "for $i = 1 to 3" the third "endfor" makes $i 4, the test
// fails, $i returns to 3 and execution goes on after "endfor". The bound is part of the test, so
// the server evaluates it anew on each pass.
void ScriptExecutor::EndForStatement() {
    const std::string nr = LineNr();
    // Kept because the counter moves to the "for" line below and the way out of the loop starts
    // from here.
    const int endLine = programCounter_;
    int index = programCounter_;
    const bool found = ScanBackward(index, "for", "endfor");
    SetProgramCounter(index);
    if (!found) throw EScript("no for found for endfor used on line " + nr);
    // The for line as at its first execution.
    std::string forLine = SubstituteLocalVars(SubstituteParams(lines_[index]));
    RemoveFirstWord(forLine);
    // The counter now stands on the "for" line, so an error in the header is reported there.
    const ForHeader header = ReadForHeader(forLine, LineNr());
    server_.ExecCmd(ForStep(header, true), true);
    if (Evaluate(ForTest(header)) == "true") return SetProgramCounter(index + 1);
    // The variable keeps the last value for which the test held.
    server_.ExecCmd(ForStep(header, false), true);
    SetProgramCounter(endLine + 1);
}

void ScriptExecutor::SwitchStatement(const std::string& rest) {
    const std::string nr = LineNr();
    const std::string value = Evaluate(TrimLeft(rest));
    int index = programCounter_;
    // Meeting the closing "endswitch" also counts as found: a switch without a fitting branch
    // continues after its end. The error is left for a scan that runs out of lines.
    const bool found = ScanForward(index, {"switch", "endswitch", BlockScan::Stop::Branch}, value);
    SetProgramCounter(found ? index + 1 : index);
    if (!found) throw EScript("no match found for switch on line " + nr);
}

// Reached when the branch above has run to its end, so there is no fall-through: execution
// continues after the matching "endswitch".
void ScriptExecutor::CaseStatement() {
    const std::string nr = LineNr();
    int index = programCounter_;
    const bool found = ScanForward(index, {"switch", "endswitch"}, "");
    SetProgramCounter(found ? index + 1 : index);
    if (!found) throw EScript("no match found for case on line " + nr);
}

// Searches from the top, so the first of two equal labels wins, and the label may come from a
// variable. Blocks keep no record of being open, since their ends are found by scanning, so a jump
// out of a loop has nothing to unwind.
void ScriptExecutor::GotoStatement(const std::string& rest) {
    const std::string label = GetFirstWord(SubstituteVarValues(rest).text);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (GetFirstWord(lines_[i]) == "label" && GetNthWord(2, lines_[i]) == label) {
            return SetProgramCounter(static_cast<int>(i) + 1);
        }
    }
    throw EScript("unknown label " + label + " used on line " + LineNr());
}

void ScriptExecutor::ReturnStatement(const std::string& rest, std::string& result) {
    result = Evaluate(TrimLeft(rest));
    // One past the last line, which leaves no line to execute.
    SetProgramCounter(static_cast<int>(lines_.size()));
}

}  // namespace Korvane
