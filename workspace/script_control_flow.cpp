/*
 * Moves the line index of a running script through its branches, loops, switches and jumps. No
 * block stack is kept: a statement finds its partner by scanning the lines and counting nested
 * blocks of the same kind, so the only state is the index and the workspace's variables.
 * Conditions, loop starts and loop steps are sent to the workspace as ordinary requests.
 * ExecuteScript calls these functions by the line's first word and continues at the index they
 * leave.
 */
#include "workspace/script_control_flow.h"

#include <functional>

#include "base/word_text.h"
#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3 {

using QZ_Util::FirstWord;
using QZ_Util::NthWord;
using QZ_Util::PopFirstWord;
using QZ_Util::ToLower;

namespace {

std::string BlockWord(const std::string& line) { return ToLower(FirstWord(line)); }

// Messages count lines from 1, the index from 0.
std::string LineNr(int index) { return std::to_string(index + 1); }

// The value of an expression (or of a command line) as the request handler answers it.
std::string ValueOf(KorvsysCmdInt& workspace, const std::string& expression) {
    // ExecRequest ends its answer with the elapsed time in braces; cutting at the first "{" leaves
    // the bare value. As this is a full request, a non-empty value also becomes the workspace's
    // last answer.
    return StripElapsedTime(workspace.ExecRequest("= " + expression));
}

// Only the exact text "true" holds; a number or an empty answer counts as false.
bool Holds(KorvsysCmdInt& workspace, const std::string& expression) { return ValueOf(workspace, expression) == "true"; }

// The words after the statement word up to `stop` (any case), joined by single blanks.
std::string ExpressionOf(const std::string& line, const std::string& stop) {
    std::string rest = line;
    PopFirstWord(rest);
    return QZ_Util::TakeWordsUntilNoCase(rest, stop);
}

using BranchTest = std::function<bool(const std::string& line, const std::string& word)>;

// Visits the lines after the statement. True at the matching closing line, or at a line the
// branch test accepts on the statement's own level.
bool SearchForward(int& index, const ScriptLines& lines, const char* open, const char* close,
                   const BranchTest& acceptBranch = nullptr) {
    const int last = static_cast<int>(lines.size()) - 1;
    // The counter is the nesting depth, with the statement's own block as 1. For "if a", "if b",
    // "endif", "else", "endif" it goes to 2 at the second line, back to 1 at the third, and the
    // "else" is then accepted as the first block's own.
    int counter = 1;
    while (index < last) {
        ++index;
        const std::string word = BlockWord(lines[index]);
        if (word == open) ++counter;
        else if (word == close) --counter;
        if (counter == 0) return true;
        // At a depth above 1 the test is not asked, so the "else" or "case" of an inner block is
        // passed over.
        if (counter == 1 && acceptBranch && acceptBranch(lines[index], word)) return true;
    }
    return false;
}

// Visits the lines before the statement; true at the matching opening line.
bool SearchBackward(int& index, const ScriptLines& lines, const char* open, const char* close) {
    // Read upwards, a closing word enters an inner block and an opening word leaves one, so the
    // counting is the reverse of SearchForward.
    int counter = 1;
    while (index > 0) {
        --index;
        const std::string word = BlockWord(lines[index]);
        if (word == close) ++counter;
        else if (word == open) --counter;
        if (counter == 0) return true;
    }
    return false;
}

// The parts of a for line, kept as text: the bound is evaluated again before each pass, so a body
// that changes a variable in it changes the number of passes.
struct ForHeader {
    std::string variable;  // with its "$"
    std::string initialisation;
    std::string bound;
    bool down = false;
};

// For "for $i = 1 to 10 do" the variable is "$i", the initialisation "$i = 1", the bound "10" and
// down is false.
ForHeader ReadForLine(const std::string& line, const std::string& lineNr) {
    std::string text = line;
    PopFirstWord(text);
    ForHeader header;
    header.variable = FirstWord(text);
    if (!header.variable.starts_with('$')) throw Error("[ForCmd] no $variable_name after for on line " + lineNr);
    std::string keyword;
    // The blanks around the word keep "downto" from matching here.
    if (text.find(" to ") != std::string::npos || text.find(" TO ") != std::string::npos) {
        keyword = "to";
    } else if (text.find(" downto ") != std::string::npos || text.find(" DOWNTO ") != std::string::npos) {
        keyword = "downto";
    } else {
        throw Error("[ForCmd] no to or downto found after for on line " + lineNr);
    }
    header.initialisation = QZ_Util::TakeWordsUntilNoCase(text, keyword);
    // The keyword is still at the front of the text after the initialisation is taken, so it must
    // be popped before the bound is read.
    header.down = ToLower(PopFirstWord(text)) == "downto";
    header.bound = QZ_Util::TakeWordsUntilNoCase(text, "do");
    return header;
}

bool ForCondition(KorvsysCmdInt& workspace, const ForHeader& header) {
    // The parentheses keep a bound such as "$n + 1" together as one operand of the comparison.
    return Holds(workspace, header.variable + (header.down ? " >= ( " : " <= ( ") + header.bound + " )");
}

void StepFor(KorvsysCmdInt& workspace, const ForHeader& header, bool forward) {
    // Counting down turns the direction round, and so does stepping back: a downto loop steps by -
    // 1 forward and by + 1 back.
    const bool up = header.down != forward;
    workspace.ExecRequest(header.variable + " = " + header.variable + (up ? " + 1" : " - 1"));
}

}  // namespace

void IfCmd(int& index, const ScriptLines& lines, KorvsysCmdInt& workspace) {
    const int start = index;
    if (Holds(workspace, ExpressionOf(lines[index], "then"))) {
        ++index;
        return;
    }
    const auto isElse = [](const std::string&, const std::string& word) { return word == "else"; };
    if (!SearchForward(index, lines, "if", "endif", isElse)) {
        throw Error("[IfCmd] no else or endif found for if used on line " + LineNr(start));
    }
    // The index is on the "else" or "endif" found, so the run goes on behind it.
    ++index;
}

// Reached only when the lines before it have run, as a false "if" continues after its "else". The
// other branch is therefore skipped.
void ElseCmd(int& index, const ScriptLines& lines) {
    const int start = index;
    if (!SearchForward(index, lines, "if", "endif")) {
        throw Error("[ElseCmd] no endif found for else used on line " + LineNr(start));
    }
    ++index;
}

void WhileCmd(int& index, const ScriptLines& lines, KorvsysCmdInt& workspace) {
    const int start = index;
    if (Holds(workspace, ExpressionOf(lines[index], "do"))) {
        ++index;
        return;
    }
    if (!SearchForward(index, lines, "while", "endwhile")) {
        throw Error("[WhileCmd] no endwhile found for while used on line " + LineNr(start));
    }
    ++index;
}

// The index stays on the "while" line itself, so WhileCmd tests the condition again.
void EndWhileCmd(int& index, const ScriptLines& lines) {
    const int start = index;
    if (!SearchBackward(index, lines, "while", "endwhile")) {
        throw Error("[EndWhileCmd] no while found for endwhile used on line " + LineNr(start));
    }
}

void ForCmd(int& index, const ScriptLines& lines, KorvsysCmdInt& workspace) {
    const int start = index;
    const ForHeader header = ReadForLine(lines[index], LineNr(start));
    // The initialisation runs only here; EndForCmd returns to the line after the "for". If the
    // first test fails, the variable keeps its initial value.
    workspace.ExecRequest(header.initialisation);
    if (ForCondition(workspace, header)) {
        ++index;
        return;
    }
    if (!SearchForward(index, lines, "for", "endfor")) {
        throw Error("[ForCmd] no endfor found for for statement used on line " + LineNr(start));
    }
    ++index;
}

void EndForCmd(int& index, const ScriptLines& lines, KorvsysCmdInt& workspace) {
    const int start = index;
    if (!SearchBackward(index, lines, "for", "endfor")) {
        throw Error("[EndForCmd] no for found for endfor used on line  " + LineNr(start));
    }
    const int forLine = index;
    const ForHeader header = ReadForLine(lines[forLine], LineNr(start));
    // For "for $i = 1 to 3 do" the step after the third pass gives 4, the test fails, and the step
    // back leaves 3. An error here is reported with the "for" line, where the index now stands.
    StepFor(workspace, header, true);
    if (ForCondition(workspace, header)) {
        index = forLine + 1;
        return;
    }
    // The variable keeps the last value the body ran with.
    StepFor(workspace, header, false);
    index = start + 1;
}

void SwitchCmd(int& index, const ScriptLines& lines, KorvsysCmdInt& workspace) {
    const int start = index;
    std::string rest = lines[index];
    PopFirstWord(rest);
    const std::string value = ValueOf(workspace, rest);
    const auto isBranch = [&value](const std::string& line, const std::string& word) {
        // The first accepted line wins, so a "case" written after "default" is not reached. With
        // no branch accepted, the search ends at "endswitch" and the whole block is skipped.
        return word == "default" || (word == "case" && ToLower(NthWord(line, 2)) == value);
    };
    if (!SearchForward(index, lines, "switch", "endswitch", isBranch)) {
        throw Error("[SwitchCmd] no match found for switch used on line " + LineNr(start));
    }
    ++index;
}

// Reached when the branch before it has run to its end: there is no fall-through. The index stays
// on "endswitch", which the run loop steps over.
void CaseCmd(int& index, const ScriptLines& lines) {
    const int start = index;
    if (!SearchForward(index, lines, "switch", "endswitch")) {
        throw Error("[CaseCmd] no match found for case used on line " + LineNr(start));
    }
}

void GoToCmd(int& index, const ScriptLines& lines) {
    const std::string name = NthWord(lines[index], 2);
    // The search covers the whole script, so jumps go both ways, and the first of several equal
    // labels is taken.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (FirstWord(lines[i]) == "label" && NthWord(lines[i], 2) == name) {
            index = static_cast<int>(i) + 1;
            return;
        }
    }
    throw Error("[GoToCmd] label not found " + name);
}

}  // namespace QZ_Korvcore_V3
