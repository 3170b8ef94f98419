#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "core/image_classes.h"
#include "ops/hough/circle_hough.h"
#include "ops/hough/hough_votes.h"
#include "tests/ops/hough/hough_test_support.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

namespace {
template <class Img>
class CircleHoughTest : public ::testing::Test {};
TYPED_TEST_SUITE(CircleHoughTest, korv_test::HoughOrdClasses);

template <class Img>
class FastCircleHoughTest : public ::testing::Test {};
TYPED_TEST_SUITE(FastCircleHoughTest, korv_test::HoughSignedClasses);
}  // namespace

TEST(NrRadiiTest, CountsWholeStepsAndLeavesMaxROut) {
    const struct { double minR, maxR, deltaR; int n; } cases[] = {
        {7, 7, 0.3, 1}, {10, 20, 1, 10}, {10, 20, 3, 4}, {10, 20, 4, 3}, {2.5, 4.5, 1, 2}, {0, 0.5, 1, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(NrRadii(c.minR, c.maxR, c.deltaR), c.n) << c.minR << " " << c.maxR << " " << c.deltaR;
}

TYPED_TEST(CircleHoughTest, OneVoterDrawsTheDigitalCircle) {
    using T = typename TypeParam::PixelType;
    TypeParam src(41, 41);
    src.PixelAt(20, 20) = T(1);
    CircleAccumulatorTab<T> tab;
    for (const auto& [r, cells] : {std::pair{5, 28}, {10, 56}, {1, 4}, {2, 12}}) {
        HoughCircleT(src, r, r, 1.0, tab);
        ASSERT_EQ(tab.size(), 1u);
        const auto& acc = tab[0];
        EXPECT_EQ(korv_test::CountOf(acc, 1), cells) << "radius " << r;
        EXPECT_EQ(korv_test::CountOf(acc, 0), 41 * 41 - cells) << "radius " << r;
        for (int y = 0; y < 41; ++y)
            for (int x = 0; x < 41; ++x)
                if (acc.PixelAt(x, y) != T(0)) {
                    EXPECT_LE(std::fabs(std::hypot(x - 20, y - 20) - r), 0.5) << x << "," << y;
                }
    }
    HoughCircleT(src, 0, 0, 1.0, tab);
    EXPECT_EQ(tab[0].PixelAt(20, 20), T(4));
    EXPECT_EQ(korv_test::CountOf(tab[0], 0), 41 * 41 - 1);
}

TYPED_TEST(CircleHoughTest, RadiiAreRoundedStepsAndTheTableIsReplaced) {
    using T = typename TypeParam::PixelType;
    TypeParam src(21, 21);
    src.PixelAt(10, 10) = T(1);
    CircleAccumulatorTab<T> tab(5, NumImage<T>(3, 3));  // old entries are reused or dropped
    HoughCircleT(src, 2.5, 4.5, 1.0, tab);  // radii 3 and 4
    ASSERT_EQ(tab.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(tab[i].GetHeight(), 21);
        ASSERT_EQ(tab[i].GetWidth(), 21);
        EXPECT_EQ(tab[i].PixelAt(10 + 3 + i, 10), T(1)) << "entry " << i;
        EXPECT_EQ(tab[i].PixelAt(10 + 4 - i, 10), T(0)) << "entry " << i;
    }
}

TYPED_TEST(CircleHoughTest, OnlyExactOnesVoteAndBorderCellsAreDropped) {
    using T = typename TypeParam::PixelType;
    TypeParam src(9, 9);
    src.PixelAt(4, 4) = T(2);
    src.PixelAt(2, 2) = static_cast<T>(-1);
    src.PixelAt(6, 6) = static_cast<T>(255);
    CircleAccumulatorTab<T> tab;
    HoughCircleT(src, 1, 3, 1, tab);
    for (const auto& acc : tab) EXPECT_EQ(korv_test::CountOf(acc, 0), 81);

    TypeParam corner(9, 9);
    corner.PixelAt(0, 0) = T(1);
    HoughCircleT(corner, 2, 2, 1, tab);
    EXPECT_EQ(korv_test::CountOf(tab[0], 1), 4);  // the quarter of the 12 cells that lies inside
    EXPECT_EQ(tab[0].PixelAt(2, 0), T(1));
    EXPECT_EQ(tab[0].PixelAt(0, 2), T(1));
}

// Every voter's digital circle drawn cell by cell, clipped cell by cell, against the transform:
// voters near the border and far from it, radii from 0 to past the image's diagonal. Many voters
// are counted cell by cell, few are cast one by one: the cases take both ways, on rows that are
// and are not whole blocks of 64, and on one-row and one-column images.
TYPED_TEST(CircleHoughTest, CountsAreThoseOfEveryVotersClippedCircle) {
    using T = typename TypeParam::PixelType;
    const struct { int height, width, oneIn; double minR, maxR, deltaR; } cases[] = {
        {40, 50, 9, 0, 70, 2.5},      // many voters: counted for circles below 256 cells, and for
                                      // larger ones in the 8-bit types
        {60, 300, 3000, 0, 70, 2.5},  // few voters
        {23, 130, 2, 0, 64, 7},       // rows that are not a whole number of blocks of 64 and 512
        {5, 1100, 2, 0, 30, 6},       // two blocks of 512 and a part of one per row
        {1, 90, 3, 0, 95, 4},        // one row
        {70, 1, 2, 0, 75, 5},        // one column
    };
    for (const auto& c : cases) {
        const auto src = korv_test::ScatteredOnes<TypeParam>(c.height, c.width, 3, c.oneIn);
        ASSERT_GT(korv_test::CountOf(src, 1), 0);
        CircleAccumulatorTab<T> tab;
        HoughCircleT(src, c.minR, c.maxR, c.deltaR, tab);
        ASSERT_EQ(static_cast<int>(tab.size()), NrRadii(c.minR, c.maxR, c.deltaR));
        for (std::size_t i = 0; i < tab.size(); ++i) {
            const int r = static_cast<int>(static_cast<double>(i) * c.deltaR + c.minR + 0.5);
            TypeParam expected(c.height, c.width);
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    if (src.PixelAt(x, y) != T(1)) continue;
                    for (const XYCoord& cell : korv_test::DigitalCircle(x, y, r))
                        if (cell.x >= 0 && cell.x < c.width && cell.y >= 0 && cell.y < c.height)
                            expected.PixelAt(cell.x, cell.y) = static_cast<T>(expected.PixelAt(cell.x, cell.y) + T(1));
                }
            EXPECT_TRUE(tab[i] == expected) << c.height << "x" << c.width << " one in " << c.oneIn << ", radius " << r;
        }
    }
}

// n voters on the digital circle of radius r around c each cast one vote on c, in the pixel type.
// A disc of voters inside the circle, whose votes all miss c, makes the voters many among the
// pixels; extra columns on the right make them few.
template <class Img>
double CountAtCentre(int n, bool disc, int extraColumns) {
    using T = typename Img::PixelType;
    const int r = 50;  // a circle of more than 257 cells
    const auto cells = korv_test::DigitalCircle(60, 60, r);
    EXPECT_GT(cells.size(), 257u);
    Img src(121, 121 + extraColumns);
    korv_test::SetPixels(src, {cells.begin(), cells.begin() + n});
    if (disc)
        for (int y = 20; y <= 100; ++y)
            for (int x = 20; x <= 100; ++x)
                if (std::hypot(x - 60, y - 60) < 40) src.PixelAt(x, y) = T(1);
    CircleAccumulatorTab<T> tab;
    HoughCircleT(src, r, r, 1, tab);
    return static_cast<double>(tab[0].PixelAt(60, 60));
}

TEST(CircleHoughWrapTest, CountsWrapInTheirPixelType) {
    for (const auto& [disc, extra] : {std::pair{true, 0}, {false, 2000}}) {
        EXPECT_EQ(CountAtCentre<ByteImage>(255, disc, extra), 255);
        EXPECT_EQ(CountAtCentre<ByteImage>(256, disc, extra), 0);
        EXPECT_EQ(CountAtCentre<ByteImage>(257, disc, extra), 1);
        EXPECT_EQ(CountAtCentre<Int8Image>(127, disc, extra), 127);
        EXPECT_EQ(CountAtCentre<Int8Image>(128, disc, extra), -128);
        EXPECT_EQ(CountAtCentre<Int16Image>(257, disc, extra), 257);
        EXPECT_EQ(CountAtCentre<FloatImage>(257, disc, extra), 257);
    }
}

TYPED_TEST(CircleHoughTest, RefusalsLeaveTheTableAsItWas) {
    using T = typename TypeParam::PixelType;
    TypeParam src(5, 5), one(1, 1), empty;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct { const TypeParam* src; double minR, maxR, deltaR; std::string error; } cases[] = {
        {&empty, 1, 2, 1, "image is not initialised"},
        {&src, -1, 2, 1, "InvalidOperand minR"},
        {&src, nan, 2, 1, "InvalidOperand minR"},
        {&src, 3, 2, 1, "InvalidOperand maxR"},
        {&src, 1, 2, 0, "InvalidOperand deltaR"},
        {&src, 1, 2, -1, "InvalidOperand deltaR"},
        {&src, 0, 1e12, 1, "too many radius steps: the accumulator table would exceed 2^31 cells"},
        // Each step costs more than its cells: a tiny image takes no more steps than a larger one.
        {&one, 0, 80000000, 1, "too many radius steps: the accumulator table would exceed 2^31 cells"},
        {&one, 0, 1073741824, 1, "too many radius steps: the accumulator table would exceed 2^31 cells"},
    };
    for (const auto& c : cases) {
        CircleAccumulatorTab<T> tab(2, NumImage<T>(1, 3));
        EXPECT_EQ(ErrorOf([&] { HoughCircleT(*c.src, c.minR, c.maxR, c.deltaR, tab); }), "[HoughCircleT] " + c.error);
        ASSERT_EQ(tab.size(), 2u);
        EXPECT_EQ(tab[1].GetWidth(), 3);
    }
}

TEST(FastCircleHoughByteTest, IsRefusedAfterItsChecks) {
    ByteImage src(8, 8), empty;
    CircleAccumulatorTab<unsigned char> tab(1, NumImage<unsigned char>(2, 2));
    const struct { const ByteImage* src; unsigned char edgeMin; double minR; std::string error; } cases[] = {
        {&empty, 1, 1, "image is not initialised"},
        {&src, 0, 1, "InvalidOperand edgeMin"},
        {&src, 1, -1, "InvalidOperand minR"},
        {&src, 200, 1, "operator is not supported for ByteImages"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorOf([&] { FastHoughCircleT(*c.src, CircleBrightness::DarkCircle, c.edgeMin, c.minR, 3.0, 1.0, tab); }),
                  "[FastHoughCircleT] " + c.error);
        EXPECT_EQ(tab[0].GetWidth(), 2);
    }
}

TYPED_TEST(FastCircleHoughTest, RefusesAnEdgeMinNotAboveZero) {
    TypeParam src(8, 8);
    CircleAccumulatorTab<typename TypeParam::PixelType> tab;
    for (double edgeMin : {0.0, -3.0})
        EXPECT_EQ(ErrorOf([&] {
                      FastHoughCircleT(src, CircleBrightness::DarkCircle, static_cast<typename TypeParam::PixelType>(edgeMin),
                                       1.0, 2.0, 1.0, tab);
                  }),
                  "[FastHoughCircleT] InvalidOperand edgeMin");
}

// A dark disc of radius 10 on a bright ground: the rim votes pile up at the centre for DarkCircle,
// spread on a ring of radius 20 for BrightCircle, and do both for DarkOrBrightCircle.
TYPED_TEST(FastCircleHoughTest, DarkDiscVotesMeetAtItsCentre) {
    using T = typename TypeParam::PixelType;
    const auto src = korv_test::DiscImage<TypeParam>(61, 61, 30, 30, 10, 2, 7);
    CircleAccumulatorTab<T> dark, bright, both;
    FastHoughCircleT(src, CircleBrightness::DarkCircle, T(20), 10, 10, 1, dark);
    FastHoughCircleT(src, CircleBrightness::BrightCircle, T(20), 10, 10, 1, bright);
    FastHoughCircleT(src, CircleBrightness::DarkOrBrightCircle, T(20), 10, 10, 1, both);
    auto near = [](const NumImage<T>& acc, double radius) {
        double sum = 0;
        for (int y = 0; y < 61; ++y)
            for (int x = 0; x < 61; ++x)
                if (std::fabs(std::hypot(x - 30, y - 30) - radius) <= 2) sum += static_cast<double>(acc.PixelAt(x, y));
        return sum;
    };
    double total = 0;
    for (std::int64_t i = 0; i < dark[0].NrPixels(); ++i) total += static_cast<double>(dark[0].GetFirstPixelPtr()[i]);
    EXPECT_GT(total, 60);
    // Rim pixels lie 9 to 11 pixels out and their angles are coarse at the disc's flat sides:
    // most votes, and the peak, are at the centre; none lands there for BrightCircle.
    EXPECT_GT(near(dark[0], 0), total / 2);
    EXPECT_GT(near(bright[0], 20), total / 2);
    EXPECT_EQ(near(bright[0], 0), 0);
    std::int64_t peak = 0;
    for (std::int64_t i = 0; i < dark[0].NrPixels(); ++i)
        if (dark[0].GetFirstPixelPtr()[i] > dark[0].GetFirstPixelPtr()[peak]) peak = i;
    EXPECT_LE(std::abs(peak % 61 - 30) + std::abs(peak / 61 - 30), 1) << peak;
    for (std::int64_t i = 0; i < both[0].NrPixels(); ++i)
        EXPECT_EQ(both[0].GetFirstPixelPtr()[i], static_cast<T>(dark[0].GetFirstPixelPtr()[i] + bright[0].GetFirstPixelPtr()[i]));
}

// The gradients may be computed on several threads; the votes do not depend on it.
TYPED_TEST(FastCircleHoughTest, AccumulatorsAreTheSameOnOneAndOnAllThreads) {
    using T = typename TypeParam::PixelType;
    const auto src = korv_test::ScatteredOnes<TypeParam>(90, 70, 7, 5);
    CircleAccumulatorTab<T> serial, parallel;
    {
        korv_test::ParallelMode mode(false);
        FastHoughCircleT(src, CircleBrightness::DarkOrBrightCircle, T(1), 2, 12, 2.5, serial);
    }
    {
        korv_test::ParallelMode mode(true);
        FastHoughCircleT(src, CircleBrightness::DarkOrBrightCircle, T(1), 2, 12, 2.5, parallel);
    }
    ASSERT_EQ(serial.size(), 4u);
    for (std::size_t i = 0; i < serial.size(); ++i) EXPECT_TRUE(serial[i] == parallel[i]) << "entry " << i;
}

namespace {
// The fast transform written plainly: every edge pixel votes along its gradient direction (and
// against it, turned by pi, for bright circles) at every radius, with cos and sin taken anew.
template <class T>
CircleAccumulatorTab<T> PlainFastCircles(const NumImage<T>& src, CircleBrightness brightness, T edgeMin, double minR,
                                         double maxR, double deltaR) {
    NumImage<T> magnitude, direction;
    hough_detail::HoughGradients(src, magnitude, direction, edgeMin);
    const int h = src.GetHeight(), w = src.GetWidth();
    std::vector<double> radii;
    double r = minR;
    for (int i = 0; i < NrRadii(minR, maxR, deltaR); ++i, r += deltaR) radii.push_back(r);
    CircleAccumulatorTab<T> tab;
    for (std::size_t i = 0; i < radii.size(); ++i) {
        tab.emplace_back(h, w);
        std::fill_n(tab.back().GetFirstPixelPtr(), tab.back().NrPixels(), T{});
    }
    const double scale = static_cast<double>(hough_detail::kAngleScale<T>);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!(magnitude.PixelAt(x, y) >= edgeMin)) continue;
            const double theta = static_cast<double>(direction.PixelAt(x, y)) / scale;
            double turned = theta - std::numbers::pi;
            if (turned < -std::numbers::pi) turned += 2 * std::numbers::pi;
            std::vector<double> angles;
            if (brightness != CircleBrightness::BrightCircle) angles.push_back(theta);
            if (brightness != CircleBrightness::DarkCircle) angles.push_back(turned);
            for (const double a : angles)
                for (std::size_t i = 0; i < radii.size(); ++i) {
                    const double col = x - std::cos(a) * radii[i] + 0.5, row = y - std::sin(a) * radii[i] + 0.5;
                    if (col > -1.0 && col < w && row > -1.0 && row < h)
                        hough_detail::Vote(tab[i].PixelAt(static_cast<int>(col), static_cast<int>(row)));
                }
        }
    return tab;
}
}  // namespace

// Edges of every direction (a disc and a step, on noise or not): the accumulators of each
// brightness are those of the plain transform, directions remembered or not. The wide scene
// without noise has rows of 64 pixels without an edge, and edges in the rest of a row behind them.
TYPED_TEST(FastCircleHoughTest, AccumulatorsAreThoseOfThePlainTransform) {
    using T = typename TypeParam::PixelType;
    const struct { int height, width, cx, cy, stepX, noise; } cases[] = {
        {48, 56, 20, 22, 40, 9},
        {30, 200, 100, 14, 194, 1},
    };
    for (const auto& c : cases) {
        TypeParam src(c.height, c.width);
        std::uint32_t state = 12345;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                state = state * 1664525u + 1013904223u;
                const double disc = std::hypot(x - c.cx, y - c.cy) < 12 ? 40 : 0;
                const double step = x > c.stepX ? 25 : 0;
                src.PixelAt(x, y) = static_cast<T>(disc + step + static_cast<double>((state >> 16) % c.noise));
            }
        for (const CircleBrightness b :
             {CircleBrightness::DarkCircle, CircleBrightness::BrightCircle, CircleBrightness::DarkOrBrightCircle}) {
            CircleAccumulatorTab<T> tab;
            FastHoughCircleT(src, b, T(3), 3, 15, 2.5, tab);
            const CircleAccumulatorTab<T> plain = PlainFastCircles(src, b, T(3), 3, 15, 2.5);
            ASSERT_EQ(tab.size(), plain.size());
            for (std::size_t i = 0; i < tab.size(); ++i)
                EXPECT_TRUE(tab[i] == plain[i])
                    << c.width << " wide, brightness " << static_cast<int>(b) << " entry " << i;
        }
    }
}
