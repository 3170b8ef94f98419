// The general number format: fixed notation down to 0.00001 while the digits before the point
// fit, else mantissa, E and the exponent without plus sign or leading zeros.

#include "frontend/core/util/format_general.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "frontend/core/util/coords.h"

namespace {

using Korvane::FormatGeneral;

TEST(FeFormatGeneral, FixedAndScientificByMagnitudeAndDigits) {
    struct Case {
        double value;
        int digits;
        const char* text;
    };
    const Case cases[] = {
        {0.00001, 15, "0.00001"},
        {0.000009999, 15, "9.999E-6"},
        {1e20, 15, "1E20"},
        {-0.12345679, 15, "-0.12345679"},
        {1.5707963267949, 15, "1.5707963267949"},
        {2.5, 15, "2.5"},
        {3.0, 15, "3"},
        {100, 15, "100"},
        {123456789012345.0, 15, "123456789012345"},
        {1234567890123456.0, 15, "1.23456789012346E15"},
        {999999999999999.9, 15, "1E15"},  // rounding adds a digit before the point
        {0.1 + 0.2, 15, "0.3"},
        {1.0 / 3.0, 15, "0.333333333333333"},
        {-1.5e-7, 15, "-1.5E-7"},
        {12.345, 3, "12.3"},
        {1234.5, 3, "1.23E3"},
        {0, 15, "0"},
        {-0.0, 15, "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatGeneral(c.value, c.digits), c.text) << c.value;
    EXPECT_EQ(FormatGeneral(std::numeric_limits<double>::quiet_NaN(), 15), "NAN");
    EXPECT_EQ(FormatGeneral(-std::numeric_limits<double>::infinity(), 15), "-INF");
}

// FloatToStr and FloatPairToStr are the format with 15 digits.
TEST(FeFormatGeneral, FloatTextsUseIt) {
    EXPECT_EQ(Korvane::FloatToStr(0.00001), "0.00001");
    EXPECT_EQ(Korvane::FloatToStr(1e20), "1E20");
    EXPECT_EQ(Korvane::FloatPairToStr(2.5, 1e-9), "(2.5,1E-9)");
}

}  // namespace
