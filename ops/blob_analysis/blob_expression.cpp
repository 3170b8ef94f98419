/*
 * Turns a text condition on blob features into a postfix token list and works out the truth of
 * that list for one blob record. Parse pads the parentheses, cuts the text into words and runs
 * them through an operator stack steered by kActions, while operands go straight to the output. On
 * the way it gathers the named features in a set for the caller. Evaluate walks the list with a
 * stack of its own and reads feature values through BlobFieldToDouble. Errors raised here go
 * through RaiseOrDefer, which can return, so a failing step also leaves its function at once.
 */
#include "ops/blob_analysis/blob_expression.h"

#include <algorithm>
#include <cmath>

#include "base/enum_registry.h"
#include "base/error.h"
#include "base/number_text.h"

namespace QZ_Korvcore_V3::blob_expression {

namespace {

constexpr const char* kParse = "RemoveBlobsExp::RemoveBlobsExpParse";
constexpr const char* kExec = "RemoveBlobsExp::RemoveBlobsExpExec";
constexpr const char* kCheck = "RemoveBlobsExp::CheckNrOperands";

// Words are matched exactly, case included; the empty word is the end of the text.
constexpr const char* kOperatorWords[] = {"", "(", ")", "!", "<", "<=", ">", ">=", "==", "!=", "and", "or"};

// The code of an operator word, or kOperand for any other word.
Code OperatorCode(const std::string& word) {
    // The words stand in the order of Code, so the index found is the code itself; a new operator
    // needs its place in both lists and in both dimensions of kActions.
    for (int code = kEnd; code < kOperand; ++code)
        if (word == kOperatorWords[code]) return static_cast<Code>(code);
    return kOperand;
}

// kPush and kPair use up the incoming word; kOutput does not, so the same word is tested again
// against the operator that comes to the top.
enum Action : char { kPush, kOutput, kPair, kAccept, kError };

// [code on top of the operator stack][code of the incoming word]. The rows of ")" and of the
// operand never come up: ")" is never pushed and operands never pass through the table.
constexpr Action kActions[13][13] = {
    //  end      (      )        !      <        <=       >        >=       ==       !=       and      or       operand
    {kAccept, kPush, kError, kPush, kPush, kPush, kPush, kPush, kPush, kPush, kPush, kPush, kError},  // bottom
    {kOutput, kPush, kPair, kPush, kPush, kPush, kPush, kPush, kPush, kPush, kPush, kPush, kError},  // (
    // )
    {kError, kError, kError, kError, kError, kError, kError, kError, kError, kError, kError, kError, kError},
    // !
    {kOutput, kPush, kError, kError, kError, kError, kError, kError, kError, kError, kError, kError, kError},
#define KORV_COMPARISON_ROW \
    {kOutput, kPush, kOutput, kPush, kOutput, kOutput, kOutput, kOutput, kOutput, kOutput, kOutput, kOutput, kError}
    KORV_COMPARISON_ROW,  // <
    KORV_COMPARISON_ROW,  // <=
    KORV_COMPARISON_ROW,  // >
    KORV_COMPARISON_ROW,  // >=
    KORV_COMPARISON_ROW,  // ==
    KORV_COMPARISON_ROW,  // !=
    KORV_COMPARISON_ROW,  // and
#undef KORV_COMPARISON_ROW
    {kOutput, kPush, kOutput, kPush, kOutput, kOutput, kOutput, kOutput, kOutput, kOutput, kPush, kOutput, kError},  // or
    // operand
    {kError, kError, kError, kError, kError, kError, kError, kError, kError, kError, kError, kError, kError},
};

// The white space of the C locale, which separates words.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The word starting at or after pos, pos moved past it; empty when the text is used up.
std::string NextWord(const std::string& text, std::size_t& pos) {
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    const std::size_t begin = pos;
    while (pos < text.size() && !IsBlank(text[pos])) ++pos;
    return text.substr(begin, pos - begin);
}

// The feature a word names, or BA_NotUsed with `found` false.
BlobAnalyse FeatureNamed(const std::string& word, bool& found) {
    // Copied once, on the first call. The position of a word is taken as the enum value, so the
    // registered names have to keep the order of BlobAnalyse.
    static const std::vector<std::string> names =
        *QZ_Util::GetEnumRegistry().Find(QZ_Util::detail::KeyOf<BlobAnalyse>());
    const auto it = std::find(names.begin(), names.end(), word);
    found = it != names.end();
    return found ? static_cast<BlobAnalyse>(it - names.begin()) : BA_NotUsed;
}

// A feature (with an optional ".x" or ".y") or a number. False after a deferred error.
bool ReadOperand(const std::string& word, BlobAnalyseSet& set, Token& token) {
    token = Token{};
    token.kind = kOperand;
    // "CentreOfGravity.y" has its dot at 15 and splits into the feature and "y"; for "0.5" the
    // part before the dot is no feature, so the whole word goes to StrToFloat.
    const std::size_t dot = word.find('.');
    bool isFeature = false;
    const BlobAnalyse feature = FeatureNamed(word.substr(0, dot), isFeature);
    if (isFeature) {
        if (dot != std::string::npos) {
            const std::string part = word.substr(dot + 1);
            if (part != "x" && part != "y") {
                RaiseOrDefer(kParse, " after '.' should be 'x' or 'y'");
                return false;
            }
            token.useY = part == "y" ? 1 : 0;
        }
        token.feature = feature;  // NotUsed keeps the number 0
        set.insert(feature);
        return true;
    }
    token.number = QZ_Util::StrToFloat(word);
    // Inside a parallel region a bad number only leaves an error pending, so success has to be
    // read from that state.
    return !(InParallelRegion() && DeferredErrorPending());
}

bool CheckNrOperands(const TokenList& stack, std::size_t n) {
    if (stack.size() >= n) return true;
    RaiseOrDefer(kCheck, "not enough operators for operand, expected " + std::to_string(n) + " found " +
                             std::to_string(stack.size()));
    return false;
}

double ValueOf(const BlobAnalyseResult& record, const Token& t) {
    return t.feature == BA_NotUsed ? t.number : BlobFieldToDouble(record, t.feature, t.useY);
}

// Only == and != have a tolerance; the ordered comparisons are exact. For 3 and 3.000000001 both
// "<" and "==" hold, and a difference of exactly 1e-8 would satisfy neither == nor !=.
bool Compare(Code code, double l, double r) {
    switch (code) {
        case kLess: return l < r;
        case kLessEqual: return l <= r;
        case kGreater: return l > r;
        case kGreaterEqual: return l >= r;
        case kEqual: return std::fabs(l - r) < 1e-8;
        default: return std::fabs(l - r) > 1e-8;  // kNotEqual; NaN is neither
    }
}

}  // namespace

std::string PadParentheses(const std::string& text) {
    std::string padded;
    padded.reserve(text.size());
    for (const char c : text) {
        if (c == '(' || c == ')') {
            padded += ' ';
            padded += c;
            padded += ' ';
        } else {
            padded += c;
        }
    }
    return padded;
}

void Parse(const std::string& text, BlobAnalyseSet& set, TokenList& tokens) {
    if (text.size() > kMaxTextLength)
        return RaiseOrDefer(kParse, "expression longer than " + std::to_string(kMaxTextLength) + " characters");
    const std::string padded = PadParentheses(text);
    // kEnd is never popped, because its row holds no kOutput or kPair, so operators.back() always
    // has an element.
    std::vector<Code> operators{kEnd};
    std::size_t pos = 0;
    std::string word = NextWord(padded, pos);
    for (;;) {
        const Code code = OperatorCode(word);
        if (code == kOperand) {
            Token operand;
            if (!ReadOperand(word, set, operand)) return;
            tokens.push_back(operand);
            word = NextWord(padded, pos);
            continue;
        }
        switch (kActions[operators.back()][code]) {
            case kPush:
                // The size counts kEnd too, so 256 operators, open parentheses included, can wait
                // at once and the next is refused.
                if (operators.size() > kMaxNesting)
                    return RaiseOrDefer(kParse, "expression nested deeper than " + std::to_string(kMaxNesting) +
                                                    " levels");
                operators.push_back(code);
                word = NextWord(padded, pos);
                break;
            // The waiting operator goes out before the word is looked at again. "(Area > 100) and
            // (Height < 50)" gives Area 100 > Height 50 < and.
            case kOutput: {
                Token op;
                op.kind = operators.back();
                tokens.push_back(op);
                operators.pop_back();
                break;
            }
            case kPair:
                operators.pop_back();
                word = NextWord(padded, pos);
                break;
            case kAccept:
                return;
            // A ")" with no open "(" ends here, and so does the ">" of "! Area > 5", since on top
            // of "!" the table takes only "(" or the end.
            case kError:
                return RaiseOrDefer(kParse, "unknown operator: " + word);
        }
    }
}

bool Evaluate(const BlobAnalyseResult& record, const TokenList& tokens) {
    // The token list is only read; truth values are set on the copies in this stack, so one parsed
    // list serves any number of records.
    TokenList stack;
    stack.reserve(tokens.size());
    for (const Token& t : tokens) {
        switch (t.kind) {
            case kOperand:
                stack.push_back(t);
                break;
            case kNot:
                if (!CheckNrOperands(stack, 1)) return false;
                stack.back().truth = !stack.back().truth;
                break;
            case kLess:
            case kLessEqual:
            case kGreater:
            case kGreaterEqual:
            case kEqual:
            case kNotEqual: {
                if (!CheckNrOperands(stack, 2)) return false;
                // Copied, because pop_back destroys the entry before the comparison uses it.
                const Token right = stack.back();
                stack.pop_back();
                // The left entry keeps its operand: compared again, it gives its value, not its truth.
                Token& left = stack.back();
                left.truth = Compare(t.kind, ValueOf(record, left), ValueOf(record, right));
                break;
            }
            case kAnd:
            case kOr: {
                if (!CheckNrOperands(stack, 2)) return false;
                const bool right = stack.back().truth;
                stack.pop_back();
                Token& left = stack.back();
                left.truth = t.kind == kAnd ? left.truth && right : left.truth || right;
                break;
            }
            // "(Area > 5" leaves Area 5 > ( in the list, and the "(" is caught here.
            default:
                RaiseOrDefer(kExec, "can not evaluate expression");
                return false;
        }
    }
    if (stack.size() == 1) return stack.front().truth;
    RaiseOrDefer(kExec, stack.empty() ? "can not evaluate expression" : "too many operands");
    return false;
}

}  // namespace QZ_Korvcore_V3::blob_expression
