/*
 * Checks conversions between values and text, access to the elements of bracketed lists, the &$
 * form of variable references and a relative closeness test. Numbers are read from the front of a
 * text, so trailing characters are accepted, but a text that doesn't start with a number is an
 * error. Outside a parallel region an error is thrown at once; inside one it is stored, the
 * function still returns a value, and the opener rethrows the error afterwards.
 */
#include "base/number_text.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <climits>

#include "base/error.h"
#include "tests/support/error_text.h"

using namespace QZ_Util;

namespace {
}  // namespace

TEST(NumberText, ValuesToText) {
    EXPECT_EQ(BoolToStr(true), "true");
    EXPECT_EQ(BoolToStr(false), "false");
    EXPECT_EQ(IntToStr(-5), "-5");
    EXPECT_EQ(IntToStr(INT_MIN), "-2147483648");
    EXPECT_EQ(IntToStr(9223372036854775807LL), "9223372036854775807");
    EXPECT_EQ(IntToStr(static_cast<long>(-1)), "-1");
    EXPECT_EQ(FloatToStr(0.1), "0.1");
    EXPECT_EQ(FloatToStr(1e20), "1e+20");
    // Ten significant digits are kept, hence ten threes here and 1.797693135 in the next case.
    EXPECT_EQ(FloatToStr(1.0 / 3.0), "0.3333333333");
    EXPECT_EQ(FloatToStr(-1.7976931348623157e308), "-1.797693135e+308");
}

TEST(NumberText, StrToBool) {
    EXPECT_TRUE(StrToBool("true"));
    // What follows the first word is ignored and leading blanks are skipped, but case matters and
    // 1 is not a bool.
    EXPECT_FALSE(StrToBool("false and more"));
    EXPECT_TRUE(StrToBool("  true"));
    for (const std::string bad : {"TRUE", "True", "", "1"})
        EXPECT_EQ(korv_test::ErrorOf<QZ_Util::Error>([&] { StrToBool(bad); }), "[StrToBool] illegal bool: " + bad);
}

TEST(NumberText, StrToIntAndFloat) {
    EXPECT_EQ(StrToInt("12x"), 12);
    // Reading stops at the point, so the fraction is cut off and not rounded.
    EXPECT_EQ(StrToInt("3.7"), 3);
    EXPECT_EQ(StrToInt(" 42"), 42);
    EXPECT_EQ(StrToInt("-2147483648"), INT_MIN);
    EXPECT_EQ(StrToInt<long long>("9223372036854775807"), LLONG_MAX);
    // One above INT_MAX: valid as long long, but an error as int in the list below.
    EXPECT_EQ(StrToInt<long long>("2147483648"), 2147483648LL);
    EXPECT_DOUBLE_EQ(StrToFloat("1.5x"), 1.5);
    EXPECT_DOUBLE_EQ(StrToFloat(" -2e3"), -2000.0);
    EXPECT_EQ(StrToFloat("7"), 7.0);

    for (const std::string bad : {"", "abc", "2147483648", "-2147483649", "x12"})
        EXPECT_EQ(korv_test::ErrorOf<QZ_Util::Error>([&] { StrToInt(bad); }), "[StrToInt] illegal int: " + bad);
    EXPECT_EQ(korv_test::ErrorOf<QZ_Util::Error>([] { StrToInt<long long>("9223372036854775808"); }),
              "[StrToInt] illegal int: 9223372036854775808");
    for (const std::string bad : {"", "abc", ".x"})
        EXPECT_EQ(korv_test::ErrorOf<QZ_Util::Error>([&] { StrToFloat(bad); }), "[StrToFloat] illegal float: " + bad);
}

TEST(NumberText, GetNthFromVector) {
    struct Case { std::string text; int n; std::string element; };
    // n counts from 1, and only the first blank-separated word is searched, so (9) is never
    // reached. An empty element is a valid result: () has an empty first element, though asking
    // for its second is an error.
    const Case cases[] = {
        {"(1,2,3)", 1, "1"}, {"(1,2,3)", 2, "2"}, {"(1,2,3)", 3, "3"},
        {"(,2)", 1, ""},     {"(5)", 1, "5"},     {"() tail", 1, ""},
        {"(a(b,c)", 1, "a(b"},  // brackets inside an element are ordinary
        {"  (7,8) (9)", 2, "8"},
    };
    for (const auto& c : cases) EXPECT_EQ(GetNthFromVector(c.text, c.n), c.element) << c.text << " " << c.n;

    struct ErrorCase { std::string text; int n; std::string error; };
    // In (1, 2) the blank ends the word before the closing bracket, and the message quotes that
    // cut word, not the whole text.
    const ErrorCase errors[] = {
        {"(1,2,3)", 4, "[GetNthFromVector] can not find nth: (1,2,3)"},
        {"(1,2,3)", 0, "[GetNthFromVector] n should be >= 1"},
        {"(1, 2)", 1, "[GetNthFromVector] not all brackets found: (1,"},
        {"1,2", 1, "[GetNthFromVector] not all brackets found: 1,2"},
        {"", 1, "[GetNthFromVector] not all brackets found: "},
        {"(", 1, "[GetNthFromVector] not all brackets found: ("},
        {"()", 2, "[GetNthFromVector] can not find nth: ()"},
    };
    for (const auto& e : errors) EXPECT_EQ(korv_test::ErrorOf<QZ_Util::Error>([&] { GetNthFromVector(e.text, e.n); }), e.error) << e.text;
}

TEST(NumberText, GetSizeOfVectorAndIntVector) {
    EXPECT_EQ(GetSizeOfVector("()"), 0);
    EXPECT_EQ(GetSizeOfVector("(5)"), 1);
    EXPECT_EQ(GetSizeOfVector("(,)"), 2);
    // One comma inside the brackets and one in x,y make two, and the size is the commas plus one.
    EXPECT_EQ(GetSizeOfVector("(1,2) x,y"), 3);  // brackets from the first word, commas from the whole text
    EXPECT_EQ(korv_test::ErrorOf<QZ_Util::Error>([] { GetSizeOfVector("1,2"); }), "[GetNthFromVector] not all brackets found: 1,2");

    EXPECT_TRUE(StrToIntVector("()").empty());
    EXPECT_EQ(StrToIntVector("(1,-2,30)"), (std::vector<int>{1, -2, 30}));
    EXPECT_EQ(korv_test::ErrorOf<QZ_Util::Error>([] { StrToIntVector("(1,x)"); }), "[StrToInt] illegal int: x");
}

TEST(NumberText, VarRefToName) {
    // The text must begin with & and $ in that order and have at least one more character; the
    // rest is the name, blanks included. The second argument supplies the bracketed name in the
    // error.
    EXPECT_EQ(VarRefToName("&$a", "SetVar"), "a");
    EXPECT_EQ(VarRefToName("&$long name", "SetVar"), "long name");
    const std::string error = "[SetVar] wrong parameter: expected a reference to a var (starts with &$)";
    for (const std::string bad : {"&$", "&a", "$&a", "", "a"})
        EXPECT_EQ(korv_test::ErrorOf<QZ_Util::Error>([&] { VarRefToName(bad, "SetVar"); }), error) << bad;
}

TEST(NumberText, IsCloseTo) {
    // The tolerance is a fraction of the first value's magnitude: 0.1 of 100 is 10, so 105 is
    // close. For 0 it is 0, and the strict comparison rejects even equal values.
    EXPECT_FALSE(IsCloseTo(0, 0, 0.1));
    EXPECT_TRUE(IsCloseTo(100, 105, 0.1));
    EXPECT_FALSE(IsCloseTo(100, 110, 0.1));  // strictly: |10| > |10| is false
    EXPECT_TRUE(IsCloseTo(-100, -95, 0.1));
}

// Inside a parallel region the utilities record their error and return a neutral result.
TEST(NumberText, DeferredInsideParallelRegion) {
    // The starting values differ from the expected results, so the checks after the region show
    // that the calls really returned.
    bool boolean = true;
    int integer = -1, size = -1;
    long long wide = -1;
    double real = -1;
    std::string element = "x", name = "x", shortName = "x";
#pragma omp parallel num_threads(1)
    {
        boolean = StrToBool("yes");
        integer = StrToInt("abc");
        wide = StrToInt<long long>("abc");
        real = StrToFloat("abc");
        element = GetNthFromVector("(1)", 0);
        size = GetSizeOfVector("1,2");
        // Two characters are dropped although they aren't &$, which leaves :cd; the shorter text
        // in the next call gives an empty name.
        name = VarRefToName("ab:cd", "Op");
        shortName = VarRefToName("a", "Op");
    }
    EXPECT_FALSE(boolean);
    EXPECT_EQ(integer, 0);
    EXPECT_EQ(wide, 0);
    EXPECT_EQ(real, 0.0);
    EXPECT_EQ(element, "");
    EXPECT_EQ(size, 0);
    EXPECT_EQ(name, ":cd");
    EXPECT_EQ(shortName, "");
    EXPECT_TRUE(QZ_Korvcore_V3::DeferredErrorPending());
    // All eight calls failed in order on one thread, yet the stored text is that of the
    // VarRefToName calls, which ran last.
    EXPECT_EQ(QZ_Korvcore_V3::DeferredErrorText(), "[Op] wrong parameter: expected a reference to a var (starts with &$)");
    try {
        // Throws the error with its own class and ends the pending state, which would otherwise
        // outlast this test.
        QZ_Korvcore_V3::RethrowDeferred();
        FAIL() << "nothing rethrown";
    } catch (const QZ_Util::Error& e) {
        EXPECT_STREQ(e.what(), "[Op] wrong parameter: expected a reference to a var (starts with &$)");
    }
    EXPECT_FALSE(QZ_Korvcore_V3::DeferredErrorPending());
}
