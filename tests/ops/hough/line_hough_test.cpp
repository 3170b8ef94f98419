/*
 * Checks the line transforms, which turn an image into an accumulator with one row per angle phi
 * and one column per distance r = x cos phi + y sin phi. HLParams carries the ranges and steps of
 * both axes; it is validated first, then fixes the accumulator's size, and a range of one value
 * gets its step set to 1 in the caller's object. HoughLineT lets each pixel equal to one vote at
 * every angle, while FastHoughLineT lets edge pixels vote at their gradient angle. A refused call
 * has to leave both the params and the accumulator untouched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "core/image_classes.h"
#include "ops/hough/line_hough.h"
#include "tests/ops/hough/hough_test_support.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

namespace {
template <class Img>
class LineHoughTest : public ::testing::Test {};
TYPED_TEST_SUITE(LineHoughTest, korv_test::HoughOrdClasses);

template <class Img>
class FastLineHoughTest : public ::testing::Test {};
// The gradient-based transform refuses ByteImage, so that class has its own test below.
TYPED_TEST_SUITE(FastLineHoughTest, korv_test::HoughSignedClasses);

using korv_test::kPi;
}  // namespace

// Most failing cases break several rules at once, so the expected text also fixes the order of the
// checks: the first has a bad minR, deltaR, angle range and deltaPhi, and only minR is named. The
// nextafter cases lie one representable double outside limits that are themselves allowed.
TEST(CheckHLParamsTest, FailsAtTheFirstBrokenRule) {
    // Comparisons with NaN are false, so a rule must be phrased to fail on them. A NaN maxPhi
    // passes the upper limit and is caught by the comparison with minPhi.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct { HLParams p; std::string error; } cases[] = {
        {{0, 10, 1, -kPi / 2, kPi, 0.1}, ""},
        {{5, 5, 1, 0, 0, 1}, ""},
        {{-1, 10, 0, 9, 0, 0}, "InvalidOperand minR"},
        {{11, 10, 0, 9, 0, 0}, "InvalidOperand maxR < minR"},
        {{0, 10, 0, 9, 0, 0}, "InvalidOperand deltaR <= 0"},
        {{0, 10, 1, std::nextafter(-kPi / 2, -2.0), 0, 0}, "InvalidOperand minPhi < -M_PI_2"},
        {{0, 10, 1, 0, std::nextafter(kPi, 4.0), 0}, "InvalidOperand maxPhi > M_PI"},
        {{0, 10, 1, 1, 0.5, 0}, "InvalidOperand maxPhi < minPhi"},
        {{0, 10, 1, 0, 1, 0}, "InvalidOperand deltaPhi <= 0"},
        {{nan, 10, 1, 0, 1, 1}, "InvalidOperand minR"},
        {{0, 10, 1, 0, nan, 1}, "InvalidOperand maxPhi < minPhi"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf([&] { CheckHLParams("Caller", c.p); }), c.error.empty() ? korv_test::kNoError : "[Caller] " + c.error);
}

// Each count is (range + step) / step + 0.5, cut to an integer. For a step of 0.375 over 0 to 1
// that is 3.67 + 0.5 = 4.17, so 4 rows; for a distance step of 3 over 0 to 10 it is 4.33 + 0.5 =
// 4.83, so 4 columns.
TEST(LineAccumulatorSizeTest, RoundsTheStepCountInDoubleArithmetic) {
    const struct { HLParams p; int rows, cols; } cases[] = {
        {{0, 10, 1, 0, 1, 0.375}, 4, 11},
        {{0, 10, 3, 0, 1, 0.4375}, 3, 4},
        {{0, 10, 3, 0, 1, 0.4}, 3, 4},  // (1 + 0.4) / 0.4 + 0.5 is just below 4
    };
    for (const auto& c : cases) {
        const HeightWidth size = LineAccumulatorSize(c.p);
        EXPECT_EQ(size.height, c.rows);
        EXPECT_EQ(size.width, c.cols);
    }
}

TYPED_TEST(LineHoughTest, OnePixelVotesOncePerAngle) {
    using T = typename TypeParam::PixelType;
    TypeParam src(6, 6), acc;
    src.PixelAt(3, 4) = T(1);
    src.PixelAt(1, 1) = T(2);  // only exact ones vote
    // Two angles, 0 and pi/2, for which r is simply x and then y. The pixel (3, 4) must hit column
    // 3 of row 0 and column 4 of row 1, leaving 20 of the 22 cells at zero.
    HLParams p{0, 10, 1, 0, kPi / 2, kPi / 2};
    HoughLineT(src, p, acc);
    ASSERT_EQ(acc.GetHeight(), 2);
    ASSERT_EQ(acc.GetWidth(), 11);
    EXPECT_EQ(acc.PixelAt(3, 0), T(1));
    EXPECT_EQ(acc.PixelAt(4, 1), T(1));
    EXPECT_EQ(korv_test::CountOf(acc, 0), 20);

    // r = 10 with steps of 3 falls into the last of 4 columns; r = 11 is beyond maxR.
    TypeParam far(1, 12);
    far.PixelAt(10, 0) = T(1);
    far.PixelAt(11, 0) = T(1);
    HLParams coarse{0, 10, 3, 0, 0, 0.5};
    HoughLineT(far, coarse, acc);
    // The accumulator had 11 columns from the call above and must be resized. For r = 10 the
    // column is 10 / 3 + 0.5 = 3.83, cut to 3.
    ASSERT_EQ(acc.GetWidth(), 4);
    EXPECT_EQ(acc.PixelAt(3, 0), T(1));
    EXPECT_EQ(coarse.deltaPhi, 1.0);  // an angle range of one value
}

// When minR equals maxR there is a single column, and only pixels at exactly that distance may
// vote. The neighbours at r 4 and 6 must not be rounded into it, although the caller's step was 2.
TYPED_TEST(LineHoughTest, ARangeOfOneDistanceCountsItExactly) {
    using T = typename TypeParam::PixelType;
    TypeParam src(1, 8), acc;
    for (int x = 4; x < 7; ++x) src.PixelAt(x, 0) = T(1);
    HLParams p{5, 5, 2, 0, 0, 0.1};
    HoughLineT(src, p, acc);
    EXPECT_EQ(p.deltaR, 1.0);
    EXPECT_EQ(p.deltaPhi, 1.0);
    ASSERT_EQ(acc.GetWidth(), 1);
    ASSERT_EQ(acc.GetHeight(), 1);
    EXPECT_EQ(acc.PixelAt(0, 0), T(1));  // x = 5 only

    // The step is checked before it is adjusted: 0 is refused even though a one-value range would
    // replace it by 1, and it stays 0.
    HLParams zero{5, 5, 0, 0, 0, 0.1};
    EXPECT_EQ(ErrorOf([&] { HoughLineT(src, zero, acc); }), "[HoughLineT] InvalidOperand deltaR <= 0");
    EXPECT_EQ(zero.deltaR, 0.0);
}

// A straight line of ones is found at its (r, phi) with one vote per pixel.
TYPED_TEST(LineHoughTest, AStraightLineGathersItsPixels) {
    using T = typename TypeParam::PixelType;
    TypeParam src(40, 40), acc;
    for (int i = 0; i < 30; ++i) src.PixelAt(5 + i, 35 - i) = T(1);  // x + y = 40: r = 40 / sqrt 2 at phi pi/4
    // Steps of one degree from 0, so row 45 is phi pi/4.
    HLParams p{0, 60, 1, 0, kPi, kPi / 180};
    HoughLineT(src, p, acc);
    const int row = 45, col = 28;  // 28.28 rounds to 28
    EXPECT_EQ(acc.PixelAt(col, row), T(30));
    // The peak has to be the only cell with 30 votes. One degree off, the distances run from about
    // 27.9 to 28.6 and cross the limit at 28.5 between columns 28 and 29, which splits the votes.
    for (std::int64_t i = 0; i < acc.NrPixels(); ++i)
        if (i != row * acc.GetWidth() + col) {
            ASSERT_LT(acc.GetFirstPixelPtr()[i], T(30)) << i;
        }
}

// Every voter against every angle by the plain formula, over more voters than the transform
// takes in one block and a distance range that cuts lines off at both ends.
TYPED_TEST(LineHoughTest, CountsAreThoseOfThePlainFormula) {
    using T = typename TypeParam::PixelType;
    const auto src = korv_test::ScatteredOnes<TypeParam>(40, 700, 9, 20);
    TypeParam acc;
    HLParams p{30, 400, 0.7, -kPi / 2, kPi, kPi / 50};
    // Runs before the expected image is made, because that image takes its size from the
    // accumulator.
    HoughLineT(src, p, acc);
    TypeParam expected(acc.GetHeight(), acc.GetWidth());
    for (int y = 0; y < src.GetHeight(); ++y)
        for (int x = 0; x < src.GetWidth(); ++x) {
            if (src.PixelAt(x, y) != T(1)) continue;
            for (int i = 0; i < acc.GetHeight(); ++i) {
                const double phi = i * p.deltaPhi + p.minPhi;
                const double r = x * std::cos(phi) + y * std::sin(phi);
                if (!(r >= p.minR && r <= p.maxR)) continue;
                // Rounds to the nearest column. At the far end r = 400 gives 370 / 0.7 + 0.5 =
                // 529.07, so column 529, the last of 530.
                const int col = static_cast<int>((r - p.minR) / p.deltaR + 0.5);
                // The sum is computed as a wider type and cast back, so a count too large for a
                // narrow pixel type wraps here as it does in the transform.
                if (col < acc.GetWidth()) expected.PixelAt(col, i) = static_cast<T>(expected.PixelAt(col, i) + T(1));
            }
        }
    EXPECT_TRUE(acc == expected);
}

// All 128 ones are in column 0, so at phi 0 they share r = 0 and vote into one cell. 128 is one
// more than an 8-bit signed pixel holds and wraps to -128; 16 bits hold it.
TEST(LineHoughWrapTest, CountsWrapInTheirPixelType) {
    Int8Image i8(128, 1), acc8;
    Int16Image i16(128, 1), acc16;
    for (int y = 0; y < 128; ++y) i8.PixelAt(0, y) = 1, i16.PixelAt(0, y) = 1;
    HLParams p{0, 3, 1, 0, 0, 1};
    HoughLineT(i8, p, acc8);
    HoughLineT(i16, p, acc16);
    EXPECT_EQ(acc8.PixelAt(0, 0), -128);
    EXPECT_EQ(acc16.PixelAt(0, 0), 128);
}

TYPED_TEST(LineHoughTest, RefusalsLeaveParamsAndDestAsTheyWere) {
    // The 2 by 3 accumulator is a marker: its width of 3 shows after each refusal that it was not
    // resized.
    TypeParam src(4, 4), empty, acc(2, 3);
    // The first case also has a negative minR, so the image is checked before the params. The last
    // asks for about 1e13 columns.
    const struct { const TypeParam* src; HLParams p; std::string error; } cases[] = {
        {&empty, {-1, 2, 1, 0, 0, 1}, "image is not initialised"},
        {&src, {0, 2, 1, -2, 0, 1}, "InvalidOperand minPhi < -M_PI_2"},
        {&src, {0, 1e10, 1e-3, 0, 0, 1}, "accumulator too large: reduce the ranges or enlarge the steps"},
    };
    for (const auto& c : cases) {
        // The transform may write to its params, so it gets a copy to compare with the case.
        HLParams p = c.p;
        EXPECT_EQ(ErrorOf([&] { HoughLineT(*c.src, p, acc); }), "[HoughLineT] " + c.error);
        EXPECT_EQ(p.deltaPhi, c.p.deltaPhi);
        EXPECT_EQ(acc.GetWidth(), 3);
    }
}

TEST(FastLineHoughByteTest, IsRefusedAfterTheParamsRules) {
    ByteImage src(4, 4), empty, acc(1, 1);
    HLParams good{0, 5, 1, 0, 1, 0.1}, bad{0, 5, 1, 0, 1, 0};
    EXPECT_EQ(ErrorOf([&] { FastHoughLineT(empty, good, (unsigned char)1, acc); }), "[FastHoughLineT] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { FastHoughLineT(src, bad, (unsigned char)1, acc); }), "[FastHoughLineT] InvalidOperand deltaPhi <= 0");
    // An accepted call would be free to replace the step of this one-distance range, so the
    // unchanged 0.5 shows that the refusal comes before any adjustment.
    HLParams single{3, 3, 0.5, 0, 1, 0.1};
    EXPECT_EQ(ErrorOf([&] { FastHoughLineT(src, single, (unsigned char)1, acc); }),
              "[FastHoughLineT] operator is not supported for ByteImages");
    EXPECT_EQ(single.deltaR, 0.5);
    EXPECT_EQ(acc.GetWidth(), 1);
}

// A vertical step brighter to the right at column 10: its edge pixels (columns 9 and 10) vote at
// phi 0 with r their column, and at phi pi, where r would be negative.
TYPED_TEST(FastLineHoughTest, AStepEdgeVotesAtItsGradientAngle) {
    using T = typename TypeParam::PixelType;
    TypeParam src(20, 20), acc;
    for (int y = 0; y < 20; ++y)
        for (int x = 10; x < 20; ++x) src.PixelAt(x, y) = T(5);
    // Seven angles from -pi/2 to pi in quarter-pi steps, so phi 0 is row 2.
    HLParams p{0, 30, 1, -kPi / 2, kPi, kPi / 4};
    FastHoughLineT(src, p, T(20), acc);
    ASSERT_EQ(acc.GetHeight(), 7);
    const int zeroRow = 2;  // phi = -pi/2 + 2 pi/4
    // The 20 expected is one vote from each of the 20 image rows; that edgeMin is also 20 is a
    // coincidence.
    EXPECT_EQ(acc.PixelAt(9, zeroRow), T(20));
    EXPECT_EQ(acc.PixelAt(10, zeroRow), T(20));
    EXPECT_EQ(korv_test::CountOf(acc, 0), acc.NrPixels() - 2);

    // Single pixels scattered at one in four give edges in many directions, and the low edgeMin
    // lets weak ones vote. The result must not depend on whether threads are used.
    TypeParam serial, parallel;
    const auto scattered = korv_test::ScatteredOnes<TypeParam>(50, 60, 5, 4);
    {
        korv_test::ParallelMode mode(false);
        FastHoughLineT(scattered, p, T(1), serial);
    }
    {
        korv_test::ParallelMode mode(true);
        FastHoughLineT(scattered, p, T(1), parallel);
    }
    EXPECT_TRUE(serial == parallel);
}
