/*
 * Draws cosine windows and Gaussian shapes into small images and compares the pixels with values
 * worked out from the formulas. The expected pixels are listed row by row, so index y * width + x
 * addresses a pixel. The typed tests repeat their checks for each image class in the shared list,
 * while the plain tests cover centres outside the image, limits on sigma, errors and threading.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ops/ordinal/synthetic_shapes.h"
#include "tests/ops/ordinal/ordinal_grid.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/error_text.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::GridOf;
using korv_test::GridValues;
using korv_test::ValuesOfGrid;

namespace {
template <class Img>
class ShapeTypes : public ::testing::Test {};
using ShapeClasses = korv_test::OrdinalImageClasses;
TYPED_TEST_SUITE(ShapeTypes, ShapeClasses);

// The fill of 9 differs from the zeros expected later, so a pixel left unwritten cannot pass for a
// computed 0.
template <class Img>
Img Prefilled(std::int32_t h, std::int32_t w) {
    return GridOf<Img>(h, w, std::vector<double>(static_cast<std::size_t>(h * w), 9));
}

std::vector<double> Zeros(std::size_t n) { return std::vector<double>(n, 0.0); }
}  // namespace

TYPED_TEST(ShapeTypes, CosineWindowZeroWhereTheSineIsNot) {
    // One row or one column: 0 / 0 is not a number, so every pixel stays 0.
    for (const auto& [h, w] : {std::pair{1, 5}, std::pair{4, 1}}) {
        auto img = Prefilled<TypeParam>(h, w);
        CosineWindow(img, 100);
        EXPECT_EQ(ValuesOfGrid(img).values, Zeros(static_cast<std::size_t>(h * w)));
    }
    // A negative maximum clears the image instead of drawing an inverted window.
    auto negative = Prefilled<TypeParam>(3, 3);
    CosineWindow(negative, -1);
    EXPECT_EQ(ValuesOfGrid(negative).values, Zeros(9));

    // Each axis contributes sin(pi * i / (n - 1)), so the first row and the first column are 0.
    // With 3 rows and 5 columns, index 7 is x = 2, y = 1, where both sines are sin(pi / 2) = 1.
    auto img = Prefilled<TypeParam>(3, 5);
    CosineWindow(img, 100);
    const auto v = ValuesOfGrid(img).values;
    for (int x = 0; x < 5; ++x) EXPECT_EQ(v[x], 0.0);
    EXPECT_EQ(v[5], 0.0);
    EXPECT_EQ(v[7], 100.0);  // the middle
    // At x = 1 the column term is sin(pi / 4), about 0.7071, and the middle row's term is 1, which
    // gives 70.71 before Px brings it to the pixel type.
    EXPECT_EQ(v[6], korv_test::Px<typename TypeParam::PixelType>(std::sin(0.25 * 4 * std::atan(1.0)) * 100));
    // sin(pi) is a tiny positive number: 0 in the integer types, kept by a DoubleImage.
    if constexpr (std::is_same_v<typename TypeParam::PixelType, double>) {
        // A float image matches neither branch, so this pixel goes unchecked there.
        EXPECT_GT(v[9], 0.0);
    } else if constexpr (std::is_integral_v<typename TypeParam::PixelType>) {
        EXPECT_EQ(v[9], 0.0);
    }
}

TYPED_TEST(ShapeTypes, GaussianShapeInTheMiddleOfAnEvenImageIsMirrored) {
    // Any of the four middle centres gives the same image, its middle block at max.
    std::vector<GridValues> results;
    // A side of 4 has its middle between pixels 1 and 2, so either coordinate must stand for the
    // same centre.
    for (const XYCoord centre : {XYCoord{2, 2}, XYCoord{1, 1}, XYCoord{1, 2}, XYCoord{2, 1}}) {
        auto img = Prefilled<TypeParam>(4, 4);
        GaussianShape(img, centre, 1.5, 100);
        results.push_back(ValuesOfGrid(img));
    }
    for (const auto& r : results) EXPECT_EQ(r, results[0]);
    const auto& v = results[0].values;
    for (const int i : {5, 6, 9, 10}) EXPECT_EQ(v[i], 100.0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(v[y * 4 + x], v[y * 4 + 3 - x]);
            EXPECT_EQ(v[y * 4 + x], v[(3 - y) * 4 + x]);
        }
    // The corner is one step in x and in y from the nearest middle pixel, so its squared distance
    // is 2; 2.25 is sigma squared. Dividing by exp(-1 / 2.25) makes distance 1 reach the maximum,
    // which leaves about 64.1 here.
    EXPECT_EQ(v[0], korv_test::Px<typename TypeParam::PixelType>(std::exp(-(2 / 2.25)) * (100 / std::exp(-1 / 2.25))));
}

TEST(GaussianShape, OddImageAndCentreOutside) {
    auto img = GridOf<DoubleImage>(5, 5, {});
    GaussianShape(img, XYCoord{2, 2}, 1, 100);
    // The scale puts distance 1 at 100, so the formula alone would give 100 * e, about 271.8, at
    // the centre. The pixel must hold exactly the maximum instead.
    EXPECT_EQ(img.PixelAt(2, 2), 100.0);
    for (const auto& [x, y] : {std::pair{1, 2}, std::pair{3, 2}, std::pair{2, 1}, std::pair{2, 3}})
        EXPECT_NEAR(img.PixelAt(x, y), 100.0, 1e-12);
    // Squared distance 2 gives exp(-2) * 100 / exp(-1), about 36.8.
    EXPECT_NEAR(img.PixelAt(1, 1), 100 * std::exp(-1.0), 1e-12);

    // Outside: the pixel nearest the centre keeps its formula value, nothing is set to max.
    auto outside = GridOf<DoubleImage>(1, 3, {});
    // The centre is at x = 4 and the last pixel at x = 2, so the squared distance is 4 and the
    // value 100 * exp(-3), about 4.98.
    GaussianShape(outside, XYCoord{4, 0}, 1, 100);
    EXPECT_EQ(outside.PixelAt(2, 0), std::exp(-(4 / 1.0)) * (100 / std::exp(-1.0)));
    EXPECT_LT(outside.PixelAt(2, 0), 100.0);
}

// A centre at the ends of the int range lies 2^31 pixels away and more: every pixel is 0.
TEST(GaussianShape, CentresFarOutsideGiveZero) {
    const std::int32_t low = std::numeric_limits<std::int32_t>::min(), high = std::numeric_limits<std::int32_t>::max();
    for (const XYCoord centre : {XYCoord{low, low}, XYCoord{high, high}, XYCoord{low, high}, XYCoord{0, low}}) {
        auto img = GridOf<DoubleImage>(3, 3, std::vector<double>(9, 5));
        // Even with the largest sigma accepted, a squared distance near 2^62 makes the exponent
        // about -4.6e12, and exp underflows to 0. The offset itself can exceed 32 bits, as 1 -
        // (-2^31) does.
        GaussianShape(img, centre, 1000, 100);
        EXPECT_EQ(ValuesOfGrid(img).values, std::vector<double>(9, 0)) << centre.x << " " << centre.y;
        auto bytes = GridOf<ByteImage>(3, 3, std::vector<double>(9, 5));
        GaussianShapeR(bytes, centre, 50, 100);
        EXPECT_EQ(ValuesOfGrid(bytes).values, std::vector<double>(9, 0)) << centre.x << " " << centre.y;
    }
}

TEST(GaussianShape, SigmaChecksAndTheHalfValueRadius) {
    auto img = GridOf<FloatImage>(3, 3, std::vector<double>(9, 5));
    // NaN would slip through a test for sigma < 0 or sigma > 1000, and 1000.5 would pass if sigma
    // were truncated before the check.
    for (const double sigma : {-1.0, 1000.5, 1001.0, korv_test::kNaN})
        EXPECT_EQ(ErrorOf([&] { GaussianShape(img, XYCoord{1, 1}, sigma, 1); }), "[GaussianShape] insane value for sigma")
            << sigma;
    EXPECT_EQ(ValuesOfGrid(img).values, std::vector<double>(9, 5));
    // Both ends of the range are accepted. At sigma 0 the centre's exponent would be 0 / 0, so 7
    // comes from writing the maximum directly.
    for (const double sigma : {0.0, 1000.0}) {
        GaussianShape(img, XYCoord{1, 1}, sigma, 7);
        EXPECT_EQ(img.PixelAt(1, 1), 7.0f);
    }
    // The radius becomes sigma = |r| / sqrt(ln 2), about 1000.5 for 833. The refusal carries the
    // name GaussianShape, whereas an empty image is reported under GaussianShapeR.
    EXPECT_EQ(ErrorOf([&] { GaussianShapeR(img, XYCoord{1, 1}, 833, 1); }), "[GaussianShape] insane value for sigma");
    EXPECT_EQ(ErrorOf([&] { GaussianShapeR(img, XYCoord{1, 1}, -833, 1); }), "[GaussianShape] insane value for sigma");
    FloatImage empty;
    EXPECT_EQ(ErrorOf([&] { GaussianShape(empty, XYCoord{}, 1, 1); }), "[GaussianShape] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { GaussianShapeR(empty, XYCoord{}, 1, 1); }), "[GaussianShapeR] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { CosineWindow(empty, 1); }), "[CosineWindow] image is not initialised");

    // At distance r the factor is half the one at distance 0: 2^(-8/9) with the distance-1 scale.
    auto row = GridOf<DoubleImage>(1, 7, {});
    // For r = 3, sigma squared is 9 / ln 2, so at distance 3 the value is exp(-(9 - 1) * ln 2 /
    // 9), about 0.54.
    GaussianShapeR(row, XYCoord{0, 0}, 3, 1);
    EXPECT_NEAR(row.PixelAt(3, 0), std::pow(2.0, -8.0 / 9.0), 1e-12);
    auto negative = GridOf<DoubleImage>(1, 7, {});
    GaussianShapeR(negative, XYCoord{0, 0}, -3, 1);
    EXPECT_EQ(ValuesOfGrid(negative), ValuesOfGrid(row));
}

TEST(CosineWindow, SameResultOnOneAndOnAllThreads) {
    Int16Image serial(300, 211), parallel(300, 211);
    {
        // Each ParallelMode lives in its own block, so the two settings do not overlap.
        const korv_test::ParallelMode one(false);
        CosineWindow(serial, 1000);
    }
    {
        const korv_test::ParallelMode all(true);
        CosineWindow(parallel, 1000);
    }
    EXPECT_EQ(ValuesOfGrid(serial), ValuesOfGrid(parallel));
}
