/*
 * Checks powers taken pixel by pixel, with an exponent image or one exponent for the whole image,
 * and the integer PowerOf2. One table drives both forms of the power, so they must agree on
 * overflow, zero bases and negative exponents. The remaining tests cover aliased arguments,
 * refusals and the limits of PowerOf2.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ops/ordinal/powers.h"
#include "tests/ops/ordinal/ordinal_cases.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::After;
using korv_test::ErrorOf;
using korv_test::kInf;
using korv_test::kNaN;
using korv_test::PixelOf;
using korv_test::Px;
using korv_test::SameValues;

namespace {
using T = ImageType;
using korv_test::kIntMin;

// x, y and expected run in parallel and must have equal lengths, as the loop below indexes all
// three by x's size.
struct PowCase {
    T type;
    std::vector<double> x, y, expected;
};
}  // namespace

TEST(Pow, StoresByThePlainCast) {
    // Results outside the type wrap or become the indefinite integer: 2^8 = 256 is stored as 0 in
    // a byte, and 3^20 = 3486784401 as kIntMin in 32 bits.
    const PowCase cases[] = {
        {T::Byte, {16, 3, 0, 2}, {2, 5, 0, 8}, {0, 243, 1, 0}},
        {T::Int8, {2, -2, 2, 0, 0}, {7, 3, -1, -1, 0}, {-128, -8, 0, 0, 1}},
        {T::Int16, {0, 2, 181}, {-1, 15, 2}, {0, -32768, 32761}},
        {T::Int32, {0, 3, 2, -2}, {-1, 20, 30, 31}, {kIntMin, kIntMin, 1073741824, kIntMin}},
        {T::Float, {-8, 2, 0, 0}, {0.5, 0.5, -1, 0}, {kNaN, static_cast<double>(static_cast<float>(std::sqrt(2.0))), kInf, 1}},
        {T::Double, {-8, 2, 1e200}, {0.5, 0.5, 2}, {kNaN, 1.4142135623730951, kInf}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(SameValues(After(c.type, c.x, c.y, [](auto& x, const auto& y) { Pow(x, y); }), c.expected))
            << "Pow on " << ImageTypeName(c.type);
        // The same powers with one exponent for the whole image.
        for (std::size_t i = 0; i < c.x.size(); ++i) {
            const double y = c.y[i];
            EXPECT_TRUE(SameValues(After(c.type, {c.x[i]}, [y](auto& img) { PowPixel(img, Px<PixelOf<decltype(img)>>(y)); }),
                                   {c.expected[i]}))
                << "PowPixel on " << ImageTypeName(c.type) << " " << c.x[i] << "^" << y;
        }
    }
}

// Base and exponent share storage, so each pixel must be read for both roles before it is
// overwritten: 4 gives 4^4 = 256.
TEST(Pow, AnImageRaisedToItself) {
    EXPECT_TRUE(SameValues(After(T::Int16, {0, 1, 2, 3, 4}, [](auto& img) { Pow(img, img); }), {1, 1, 4, 27, 256}));
}

TEST(Pow, Errors) {
    FloatImage empty, otherEmpty, x(2, 8), y(4, 8);
    x.PixelAt(1, 1) = 3.0f;
    EXPECT_EQ(ErrorOf([&] { Pow(x, y); }), "[Pow] imageX and imageY should be of the same height and width");
    EXPECT_EQ(ErrorOf([&] { Pow(x, empty); }), "[Pow] imageY is not initialised");
    // With both images empty the message names imageX, so that one is tested first.
    EXPECT_EQ(ErrorOf([&] { Pow(empty, otherEmpty); }), "[Pow] imageX is not initialised");
    EXPECT_EQ(ErrorOf([&] { PowPixel(empty, 2.0f); }), "[PowPixel] image is not initialised");
    // The refused calls must leave the base image's pixel as it was.
    EXPECT_EQ(x.PixelAt(1, 1), 3.0f);
}

// From 16 upwards the result is kIntMin, and negative exponents give 0.
TEST(PowerOf2, ExactUpTo15) {
    const std::pair<int, int> cases[] = {{0, 1},       {1, 2},           {15, 32768},
                                         {16, kIntMin}, {1000000, kIntMin}, {std::numeric_limits<int>::max(), kIntMin},
                                         {-1, 0},      {std::numeric_limits<int>::min(), 0}};
    for (const auto& [n, expected] : cases) EXPECT_EQ(PowerOf2(n), expected) << n;
}
