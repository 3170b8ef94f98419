/*
 * Checks the text form of gene vectors, populations and parameter descriptor tables in both
 * directions. The readers take a count first and then the numbers; they are tried on complete,
 * short and malformed text and on counts they must refuse. The writers are compared character by
 * character, and one vector is written and read back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "genetic/ga_error.h"
#include "genetic/ga_text.h"
#include "tests/support/error_text.h"

using namespace QZ_GA;
using korv_test::ErrorOf;

TEST(GaText, ReadersFillWhatTheTextHoldsAndLeaveZeros) {
    EXPECT_EQ(StrToParams("3 1.5 2"), (std::vector<double>{1.5, 2, 0}));
    // Reading ends at the x, so the 4 behind it is not taken and the second value stays 0.
    EXPECT_EQ(StrToParams("2 1 x 4"), (std::vector<double>{1, 0}));
    EXPECT_EQ(StrToParams(""), std::vector<double>{});
    EXPECT_EQ(StrToParams("0"), std::vector<double>{});
    EXPECT_EQ(StrToPopulation("2 2 1 2 1 0.5"), (std::vector<std::vector<double>>{{1, 2}, {0.5}}));
    // Three rows are announced: count 1 takes 7, count 2 finds only 8 and keeps a 0, and the third
    // row stays empty.
    EXPECT_EQ(StrToPopulation("3 1 7 2 8"), (std::vector<std::vector<double>>{{7}, {8, 0}, {}}));

    const FPParamDescTab tab = StrToFPParamDescTab("2  -1 1 0.1 0.01 0.2 0.5\n0 3 1 1 0.3 0.6");
    ASSERT_EQ(tab.size(), 2u);
    EXPECT_EQ(tab[0].low, -1);
    EXPECT_EQ(tab[0].high, 1);
    EXPECT_EQ(tab[0].delta, 0.1);
    EXPECT_EQ(tab[0].microDelta, 0.01);
    EXPECT_EQ(tab[0].mutationP, 0.2);
    EXPECT_EQ(tab[0].deltaP, 0.5);
    EXPECT_EQ(tab[1].high, 3);
    EXPECT_EQ(tab[1].deltaP, 0.6);
    const FPParamDescTab cut = StrToFPParamDescTab("2 1 2 3");
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0].delta, 3);
    EXPECT_EQ(cut[0].microDelta, 0);
    EXPECT_EQ(cut[1].low, 0);
}

// A count of 3 with nothing behind it is refused, though "3 1.5 2" is read above. Row counts are
// checked too: "2 1 0.5 -4 1" passes the outer 2 and fails on the second row's -4.
TEST(GaText, ReadersRefuseCountsTheTextCannotHold) {
    struct Case {
        std::string expected;
        std::function<void()> read;
    };
    const std::vector<Case> cases = {
        {"[StrToParams] invalid count: -1", [] { StrToParams("-1 5"); }},
        {"[StrToParams] invalid count: 100", [] { StrToParams("100 1 2"); }},
        {"[StrToParams] invalid count: 3", [] { StrToParams("3"); }},
        {"[StrToFPParamDescTab] invalid count: -2", [] { StrToFPParamDescTab("-2"); }},
        {"[StrToFPParamDescTab] invalid count: 2000000000", [] { StrToFPParamDescTab("2000000000 1 2 3 4 5 6"); }},
        {"[StrToPopulation] invalid count: -1", [] { StrToPopulation("-1"); }},
        {"[StrToPopulation] invalid count: -4", [] { StrToPopulation("2 1 0.5 -4 1"); }},
        {"[StrToPopulation] invalid count: 50", [] { StrToPopulation("1 50 1 2 3"); }},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf<Error>(c.read), c.expected);
}

// The count in 8 characters and a blank, then each value left-aligned in 23 and a blank:
// 8 + 1 + 24 + 24 characters for two values.
TEST(GaText, ParamsTextLaysOutCountAndValues) {
    const std::string text = ParamsToStr({1, 0.5});
    EXPECT_EQ(text.size(), 8u + 1 + 24 + 24);
    EXPECT_EQ(text, "       2 1                       0.5                     ");
    EXPECT_EQ(ParamsToStr({}), "       0 ");
    // Values carry 16 significant digits, so the 18-digit integer is rounded and takes the
    // exponential form.
    EXPECT_EQ(ParamsToStr({-1.0 / 3, 1e21, 123456789012345678.0}),
              "       3 -0.3333333333333333     1e+21                   1.234567890123457e+17   ");
    EXPECT_EQ(StrToParams(ParamsToStr({0.1, -2.5e-300})), (std::vector<double>{0.1, -2.5e-300}));

    // The count follows the stream's adjustment; the stream's format comes back unchanged.
    std::ostringstream os;
    os << std::left << std::fixed << std::setprecision(2);
    WriteParams(os, {0.125});
    os << 0.125;
    EXPECT_EQ(os.str(), "1        0.125                   0.12");
    // Ten significant digits here: 12345678901 rounds to 1.234567890e+10 and the closing zero is
    // dropped.
    EXPECT_EQ(ParamsToStrTab({0.1, 1.0 / 3, 12345678901.0}),
              (std::vector<std::string>{"0.1", "0.3333333333", "1.23456789e+10"}));
}
