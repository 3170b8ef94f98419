#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ops/blob_analysis/blob_expression.h"
#include "tests/ops/blob_analysis/blob_test_support.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
namespace expr = QZ_Korvcore_V3::blob_expression;

namespace {

// A 3 x 2 rectangle at x 2..4, y 1..2: area 6, width 3, height 2, centre of gravity (3, 1.5);
// perimeter 10, MinCord 0, and an AveragePixel that is not a number.
BlobAnalyseResult ExpressionRecord() {
    std::vector<XYCoord> pixels;
    for (int y = 1; y <= 2; ++y)
        for (int x = 2; x <= 4; ++x) pixels.push_back({x, y});
    BlobAnalyseResult r = korv_test::RecordOfPixels(pixels);
    r.left = 2;
    r.right = 4;
    r.top = 1;
    r.bottom = 2;
    r.perimeter = 10.0;
    r.minCord = 0.0;
    r.averagePixel = std::numeric_limits<double>::quiet_NaN();
    return r;
}

// Parses and evaluates; errors of either step (and of the number reader) come out as their text.
std::string ExpressionOutcome(const std::string& text) {
    std::string outcome;
    const std::string error = korv_test::ErrorOf<korv_detail::TextError>([&] {
        BlobAnalyseSet set;
        expr::TokenList tokens;
        expr::Parse(text, set, tokens);
        outcome = expr::Evaluate(ExpressionRecord(), tokens) ? "true" : "false";
    });
    return error == korv_test::kNoError ? outcome : error;
}

TEST(BlobExpression, ValuesOfExpressions) {
    struct Case {
        const char* text;
        const char* value;
    };
    const Case cases[] = {
        {"Area > 5", "true"},
        {"Area > 6", "false"},
        {"Area >= 6", "true"},
        {"Area < 6", "false"},
        {"Area <= 6", "true"},
        {"Area == 6", "true"},
        {"Area != 6", "false"},
        {"7 > Area", "true"},
        {"Width > Height", "true"},
        {"2.5 > 2", "true"},  // read whole: the part before the point is no feature
        // Parentheses need no blanks.
        {"(Area > 5)", "true"},
        {"(Area>=6 )", "[StrToFloat] illegal float: Area>=6"},
        {"( Area > 5 ) and ( Height < 3 )", "true"},
        {"( Area > 100 ) and ( Height < 3 )", "false"},
        // Left to right without parentheses: ((Area > 5) and Height) < 3 compares Area.
        {"Area > 5 and Height < 3", "false"},
        {"Area > 5 and Height < 7", "true"},
        // A compared entry keeps its left operand's value.
        {"Area > 5 > 5", "true"},
        {"Area < 7 < 6", "false"},
        // An "and" after an "or" binds tighter; an "or" after an "and" does not.
        {"( Area > 5 ) or ( Area < 0 ) and ( Height > 5 )", "true"},
        {"( Area < 0 ) and ( Height > 5 ) or ( Width == 3 )", "true"},
        {"( Area < 0 ) or ( Area > 5 )", "true"},
        {"! ( Area > 5 )", "false"},
        {"! ( Area > 100 )", "true"},
        {"( Area > 100 ) or ! ( Height < 50 )", "false"},
        {"( Area > 5 ) or ! ( Height < 50 )", "true"},
        // Coordinates: x without a suffix; a suffix on a single number has no effect.
        {"CentreOfGravity == 3", "true"},
        {"CentreOfGravity.x == 3", "true"},
        {"CentreOfGravity.y == 1.5", "true"},
        {"CentreOfGravity.y > 2", "false"},
        {"Area.y == 6", "true"},
        // Postfix order gives the same list.
        {"Area 5 >", "true"},
        {"Area 100 >", "false"},
        // Equality within 1e-8, strictly: a difference of exactly 1e-8 is neither.
        {"Perimeter == 10.000000005", "true"},
        {"Perimeter != 10.000000005", "false"},
        {"MinCord == 1e-8", "false"},
        {"MinCord != 1e-8", "false"},
        {"MinCord != 2e-8", "true"},
        // Every comparison with NaN is false.
        {"AveragePixel < 1", "false"},
        {"AveragePixel >= 1", "false"},
        {"AveragePixel != 1", "false"},
        {"! ( AveragePixel == 1 )", "true"},
        // An operand no comparison has set is false; NotUsed reads as 0.
        {"Area", "false"},
        {"! Area", "true"},
        {"NotUsed == 0", "true"},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpressionOutcome(c.text), c.value) << c.text;
}

std::string ExpressionRepeated(const std::string& part, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += part;
    return text;
}

TEST(BlobExpression, ErrorsOfExpressions) {
    const std::string parse = "[RemoveBlobsExp::RemoveBlobsExpParse] ";
    const std::string exec = "[RemoveBlobsExp::RemoveBlobsExpExec] ";
    const std::string check = "[RemoveBlobsExp::CheckNrOperands] not enough operators for operand, expected ";
    const std::string nested = parse + "expression nested deeper than 256 levels";
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"Area>100", "[StrToFloat] illegal float: Area>100"},
        {"( Area > 5 ) AND ( Height < 3 )", "[StrToFloat] illegal float: AND"},
        {"Area > x", "[StrToFloat] illegal float: x"},
        {"Area.z > 1", parse + " after '.' should be 'x' or 'y'"},
        {"Area.xy > 1", parse + " after '.' should be 'x' or 'y'"},
        {"CentreOfGravity. > 1", parse + " after '.' should be 'x' or 'y'"},
        {"! ( Height < 50 ) or ( Area > 100 )", parse + "unknown operator: or"},
        {"! ! ( Area > 5 )", parse + "unknown operator: !"},
        {"! Area > 5", parse + "unknown operator: >"},
        {")", parse + "unknown operator: )"},
        {"( Area > 5 ) )", parse + "unknown operator: )"},
        {"Area < 10 20", exec + "too many operands"},
        {"Area <", check + "2 found 1"},
        {"!", check + "1 found 0"},
        {"and", check + "2 found 0"},
        {"( Area > 10", exec + "can not evaluate expression"},
        {"", exec + "can not evaluate expression"},
        {" \t ", exec + "can not evaluate expression"},
        // Hostile texts are refused, neither crashing nor stalling.
        {ExpressionRepeated("( ", 257) + "Area > 5" + ExpressionRepeated(" )", 257), nested},
        {ExpressionRepeated("( ", 30000), nested},
        {ExpressionRepeated("! ( ", 200) + "Area > 5" + ExpressionRepeated(" )", 200), nested},
        {ExpressionRepeated(" ", 65537), parse + "expression longer than 65536 characters"},
        {ExpressionRepeated("Area ", 1000000), parse + "expression longer than 65536 characters"},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpressionOutcome(c.text), c.error) << c.text.substr(0, 60);
}

TEST(BlobExpression, BoundsStillAcceptOrdinaryTexts) {
    EXPECT_EQ(ExpressionOutcome(ExpressionRepeated("( ", 200) + "Area > 5" + ExpressionRepeated(" )", 200)), "true");
    EXPECT_EQ(ExpressionOutcome("Area > 5" + ExpressionRepeated(" ", 65536 - 8)), "true");
    // A long flat expression stays within the nesting bound.
    EXPECT_EQ(ExpressionOutcome("( Area > 5 )" + ExpressionRepeated(" and ( Area > 5 )", 1000)), "true");
}

TEST(BlobExpression, ParseListsTheFeaturesAndThePostfixOrder) {
    BlobAnalyseSet set;
    expr::TokenList tokens;
    expr::Parse("( CentreOfGravity.y < Height ) and ( Area > 5 )", set, tokens);
    EXPECT_EQ(set, (BlobAnalyseSet{BA_Area, BA_CentreOfGravity, BA_Height}));
    std::vector<expr::Code> kinds;
    for (const expr::Token& t : tokens) kinds.push_back(t.kind);
    EXPECT_EQ(kinds, (std::vector<expr::Code>{expr::kOperand, expr::kOperand, expr::kLess, expr::kOperand,
                                              expr::kOperand, expr::kGreater, expr::kAnd}));
    EXPECT_EQ(tokens[0].feature, BA_CentreOfGravity);
    EXPECT_EQ(tokens[0].useY, 1);
    EXPECT_EQ(tokens[4].feature, BA_NotUsed);
    EXPECT_EQ(tokens[4].number, 5.0);

    // Postfix and infix order give the same list.
    const auto kindsOf = [](const std::string& text) {
        BlobAnalyseSet s;
        expr::TokenList list;
        expr::Parse(text, s, list);
        std::vector<int> out;
        for (const expr::Token& t : list) out.push_back(t.kind * 1000 + t.feature);
        return out;
    };
    EXPECT_EQ(kindsOf("Area 100 >"), kindsOf("Area > 100"));
}

TEST(BlobExpression, PadParenthesesSurroundsEachWithBlanks) {
    EXPECT_EQ(expr::PadParentheses("(Area>1)"), " ( Area>1 ) ");
    EXPECT_EQ(expr::PadParentheses("((a)"), " (  ( a ) ");
    EXPECT_EQ(expr::PadParentheses("none"), "none");
}

}  // namespace
