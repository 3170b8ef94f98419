#pragma once
// The blob-feature expressions that decide, blob by blob, whether a blob is removed: feature
// words and numbers compared with < <= > >= == !=, combined with "and", "or" and "!", grouped
// with parentheses. A text is parsed once into a postfix token list and evaluated per record.
//
// Grouping follows one operator table: parentheses group; an "and" after an "or" binds tighter;
// otherwise comparisons, "and" and "or" apply left to right as written, so
// "Area > 100 and Height < 50" is ((Area > 100) and Height) < 50. "!" takes "(" or an operand,
// and only the end of the text may follow its operand.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ops/blob_analysis/blob_features.h"

namespace QZ_Korvcore_V3::blob_expression {

// The code of a token; the order is that of the operator table.
enum Code : int {
    kEnd,           // the end of the text; the bottom of the operator stack
    kOpen,          // (
    kClose,         // )
    kNot,           // !
    kLess,          // <
    kLessEqual,     // <=
    kGreater,       // >
    kGreaterEqual,  // >=
    kEqual,         // ==, within 1e-8
    kNotEqual,      // !=, by more than 1e-8
    kAnd,           // and
    kOr,            // or
    kOperand,       // a feature or a number
};

// One entry of the postfix list and of the evaluation stack. An operand is a feature (with the
// part of a coordinate to take) or, with feature NotUsed, a number. The truth of an operand no
// comparison has set is false.
struct Token {
    Code kind = kEnd;
    BlobAnalyse feature = BA_NotUsed;
    int useY = 0;  // 0: the x of a coordinate feature, 1: its y
    double number = 0.0;
    bool truth = false;
};
using TokenList = std::vector<Token>;

// Hostile texts are refused before they cost time or memory: the parse keeps its operator
// stack in a vector, and these bound its length and the work per blob.
inline constexpr std::size_t kMaxTextLength = 65536;
inline constexpr std::size_t kMaxNesting = 256;

// Appends the postfix list of `text` to `tokens` and every feature it names to `set`. Words are
// separated by white space; parentheses need none. A word that is no operator and no feature
// ("Area", "CentreOfGravity.y") is read as a number. The feature name NotUsed reads as 0.
// Errors under "RemoveBlobsExp::RemoveBlobsExpParse": "unknown operator: <word>",
// " after '.' should be 'x' or 'y'", and the bounds: "expression longer than 65536 characters",
// "expression nested deeper than 256 levels"; a bad number fails in StrToFloat.
void Parse(const std::string& text, BlobAnalyseSet& set, TokenList& tokens);

// The value of the list for one record. Errors: "[RemoveBlobsExp::CheckNrOperands] not enough
// operators for operand, expected <n> found <count>", "[RemoveBlobsExp::RemoveBlobsExpExec] can
// not evaluate expression" (an unclosed "(", or an empty list), "[RemoveBlobsExp::RemoveBlobsExpExec]
// too many operands". Inside a parallel region an error is deferred and the result is false.
bool Evaluate(const BlobAnalyseResult& record, const TokenList& tokens);

// A copy of the text with a blank before and after every "(" and ")".
std::string PadParentheses(const std::string& text);

}  // namespace QZ_Korvcore_V3::blob_expression
