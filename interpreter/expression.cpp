// Expressions: infix words to postfix order through a fixed operator-precedence action table,
// then evaluation on a stack of texts. Operands are expanded only when an operator uses them,
// so the right operand of a deciding "and"/"or" is never looked at.

#include <array>
#include <climits>
#include <map>

#include "base/number_text.h"
#include "base/word_text.h"
#include "interpreter/cmd_interpreter.h"
#include "interpreter/word_cursor.h"

using QZ_Util::BoolToStr;
using QZ_Util::FloatToStr;
using QZ_Util::IntToStr;
using QZ_Util::StrToBool;
using QZ_Util::StrToFloat;
using QZ_Util::StrToInt;

namespace {

enum Code : int {
    End, Open, Close, Not, Mul, Div, IntDiv, Mod, Add, Sub, Less, LessEq, Greater, GreaterEq, Equal, NotEqual,
    And, Or, StrEqual, StrNotEqual, StrLess, StrLessEq, StrGreater, StrGreaterEq, Concat, Operand
};

const std::map<std::string, int> kOperatorCodes = {
    {"", End},         {"(", Open},        {")", Close},     {"!", Not},          {"*", Mul},
    {"/", Div},        {"div", IntDiv},    {"mod", Mod},     {"+", Add},          {"-", Sub},
    {"<", Less},       {"<=", LessEq},     {">", Greater},   {">=", GreaterEq},   {"==", Equal},
    {"!=", NotEqual},  {"and", And},       {"or", Or},       {"===", StrEqual},   {"!==", StrNotEqual},
    {"<<", StrLess},   {"<<=", StrLessEq}, {">>", StrGreater}, {">>=", StrGreaterEq}, {".", Concat}};

enum Action { Push, Pop, Match, Accept, Fail };

// Column (incoming operator) and row (operator on top of the stack) classes of the action table.
enum Group { GEnd, GOpen, GClose, GNot, GMul, GAdd, GCmp, GAnd, GOr, GStr, kGroups };

Group GroupOf(int code) {
    if (code >= Mul && code <= Mod) return GMul;
    if (code >= Add && code <= Sub) return GAdd;
    if (code >= Less && code <= NotEqual) return GCmp;
    if (code >= StrEqual && code <= Concat) return GStr;
    switch (code) {
        case End: return GEnd;
        case Open: return GOpen;
        case Close: return GClose;
        case Not: return GNot;
        case And: return GAnd;
        default: return GOr;
    }
}

// Rows for ")" and operands never occur: neither is ever pushed. "and" shares the comparison
// row, "or" the row of the S group.
constexpr std::array<std::array<Action, kGroups>, kGroups> kActions = {{
    //         end     (     )      !     M     A     C     and   or    S
    /* end */ {Accept, Push, Fail,  Push, Push, Push, Push, Push, Push, Push},
    /* (   */ {Pop,    Push, Match, Push, Push, Push, Push, Push, Push, Push},
    /* )   */ {Fail,   Fail, Fail,  Fail, Fail, Fail, Fail, Fail, Fail, Fail},
    /* !   */ {Pop,    Push, Fail,  Fail, Fail, Fail, Fail, Fail, Fail, Pop},
    /* M   */ {Pop,    Push, Pop,   Push, Pop,  Pop,  Pop,  Pop,  Pop,  Pop},
    /* A   */ {Pop,    Push, Pop,   Push, Push, Pop,  Pop,  Push, Pop,  Pop},
    /* C   */ {Pop,    Push, Pop,   Push, Pop,  Pop,  Pop,  Pop,  Pop,  Pop},
    /* and */ {Pop,    Push, Pop,   Push, Pop,  Pop,  Pop,  Pop,  Pop,  Pop},
    /* or  */ {Pop,    Push, Pop,   Push, Pop,  Pop,  Pop,  Push, Pop,  Pop},
    /* S   */ {Pop,    Push, Pop,   Push, Pop,  Pop,  Pop,  Push, Pop,  Pop},
}};

struct Token {
    int code;
    std::string text;
};

CmdInterpreter::Error EvalError(const std::string& message) {
    return CmdInterpreter::Error("[CmdInterpreter::EvalExpression] " + message);
}

// A word of two or more characters starting with "//" ends the expression: the rest is a comment.
std::string NextWord(WordCursor& words) {
    std::string word = words.Next();
    if (word.size() >= 2 && word.compare(0, 2, "//") == 0) return {};
    return word;
}

// Integer quotient and remainder never trap: a zero divisor and INT_MIN by -1 are refused.
void CheckIntDivision(int a, int b, const char* op) {
    if (b == 0) throw EvalError(std::string(op) + " by zero");
    if (a == INT_MIN && b == -1) throw EvalError(std::string("integer overflow in ") + op);
}

// Numbers are read left operand first, so a failing left operand is the one reported.
std::string ApplyBinary(int code, const std::string& a, const std::string& b) {
    if (code >= StrEqual && code <= Concat) {
        switch (code) {
            case StrEqual: return BoolToStr(a == b);
            case StrNotEqual: return BoolToStr(a != b);
            case StrLess: return BoolToStr(a < b);
            case StrLessEq: return BoolToStr(a <= b);
            case StrGreater: return BoolToStr(a > b);
            case StrGreaterEq: return BoolToStr(a >= b);
            default: return a + b;
        }
    }
    if (code == IntDiv || code == Mod) {
        const int x = StrToInt(a);
        const int y = StrToInt(b);
        CheckIntDivision(x, y, code == IntDiv ? "div" : "mod");
        return code == IntDiv ? IntToStr(x / y) : FloatToStr(static_cast<double>(x % y));
    }
    const double x = StrToFloat(a);
    const double y = StrToFloat(b);
    switch (code) {
        case Mul: return FloatToStr(x * y);
        case Div: return FloatToStr(x / y);
        case Add: return FloatToStr(x + y);
        case Sub: return FloatToStr(x - y);
        case Less: return BoolToStr(x < y);
        case LessEq: return BoolToStr(x <= y);
        case Greater: return BoolToStr(x > y);
        case GreaterEq: return BoolToStr(x >= y);
        case Equal: return BoolToStr(x == y);
        default: return BoolToStr(x != y);
    }
}

}  // namespace

std::string CmdInterpreter::EvalExpression(const std::string& expression) {
    const std::string spaced = QZ_Util::ReplaceAll(QZ_Util::ReplaceAll(expression, "(", " ( "), ")", " ) ");
    WordCursor words(spaced);

    std::vector<Token> operators{{End, ""}};
    std::vector<Token> postfix;
    bool anyOperator = false;
    std::string word = NextWord(words);
    while (true) {
        const auto found = kOperatorCodes.find(word);
        if (found == kOperatorCodes.end()) {
            postfix.push_back({Operand, word});
            word = NextWord(words);
            continue;
        }
        const int code = found->second;
        if (code != End) anyOperator = true;
        const Action action = kActions[GroupOf(operators.back().code)][GroupOf(code)];
        if (action == Accept) break;
        switch (action) {
            case Push:
                operators.push_back({code, ""});
                word = NextWord(words);
                break;
            case Pop:
                postfix.push_back(operators.back());
                operators.pop_back();
                break;
            case Match:
                operators.pop_back();
                word = NextWord(words);
                break;
            default:
                throw EvalError("unknown operator: " + word);
        }
    }
    if (!anyOperator) return ExpandVars(expression);

    std::vector<std::string> operands;
    auto take = [&](int needed) {
        if (operands.size() < static_cast<std::size_t>(needed)) {
            throw QZ_Util::Error("[CmdInterpreter::EvalExpression] not enough operators for operand, expected " +
                                 IntToStr(needed) + " found " + IntToStr(static_cast<int>(operands.size())));
        }
    };
    for (const Token& token : postfix) {
        if (token.code == Operand) {
            operands.push_back(token.text);
            continue;
        }
        if (token.code <= Close) throw EvalError("can not evaluate expression");
        if (token.code == Not) {
            take(1);
            operands.back() = BoolToStr(!StrToBool(ExpandVars(operands.back())));
            continue;
        }
        take(2);
        const std::string bRaw = std::move(operands.back());
        operands.pop_back();
        std::string& result = operands.back();
        const std::string a = ExpandVars(result);
        if (token.code == And || token.code == Or) {
            const bool left = StrToBool(a);
            const bool decided = (token.code == And) ? !left : left;
            result = BoolToStr(decided ? left : StrToBool(ExpandVars(bRaw)));
            continue;
        }
        const std::string b = ExpandVars(bRaw);
        result = ApplyBinary(token.code, a, b);
    }
    if (operands.size() > 1) throw EvalError("too many operands");
    // Parentheses alone leave no operand: their value is the empty text.
    return operands.empty() ? std::string() : ExpandVars(operands.front());
}
