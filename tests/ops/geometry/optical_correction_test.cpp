/*
 * Checks OpticalCorrection, which fills each destination pixel from a source position moved along
 * the line to the image centre by the factor k1 s + k2 s^2 + k3 s^3, s being the squared distance
 * from that centre. Positions are truncated to whole pixels, and those outside the accepted range
 * give the border value. Test images encode the position in the pixel, so a result tells which
 * source pixel was read. Small cases are worked out by hand, one test compares serial with
 * parallel runs, and the last repeats the whole rule in plain loops and compares bits.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/image_classes.h"
#include "ops/geometry/optical_correction.h"
#include "tests/ops/geometry/geometry_test_support.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/random_pixels.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::HasTag;
using korv_test::Tag;
using korv_test::Tagged;

namespace {
template <class Img>
class OpticalCorrectionTest : public ::testing::Test {};
TYPED_TEST_SUITE(OpticalCorrectionTest, korv_test::AllImageClasses);

// Has to differ from the tags in the test images: a tag is 10 * y + x, at most 50 here (the 6 x 1
// image).
constexpr int kBorderValue = 99;
}  // namespace

TYPED_TEST(OpticalCorrectionTest, ZeroCoefficientsCopyAllButTheLastRowAndColumn) {
    using T = typename TypeParam::PixelType;
    const auto src = Tagged<TypeParam>(4, 5);
    TypeParam dest;
    OpticalCorrection(src, dest, 0.0, 0.0, 0.0, Tag<T>(kBorderValue));
    ASSERT_TRUE(dest.SameHeightWidth(4, 5));
    // Without a shift the position is the pixel itself, and it must lie below width - 1 and height
    // - 1: x = 4 is not below 5 - 1, so it takes the border.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_TRUE(HasTag(dest, x, y, x == 4 || y == 3 ? kBorderValue : 10 * y + x)) << x << "," << y;
}

TYPED_TEST(OpticalCorrectionTest, CornersAndCentre) {
    using T = typename TypeParam::PixelType;
    const auto src = Tagged<TypeParam>(5, 5);
    TypeParam dest;
    // The corner (offset -2, -2, s = 8): F = 1.5 samples the opposite side, F = 2.4 falls outside.
    OpticalCorrection(src, dest, 1.5 / 8, 0.0, 0.0, Tag<T>(kBorderValue));
    // x = 0 + 2 x 1.5 = 3 and y likewise, hence tag 33. With 0.3 below, 0 + 2 x 2.4 = 4.8 is past
    // the limit of 4.
    EXPECT_TRUE(HasTag(dest, 0, 0, 33));
    EXPECT_TRUE(HasTag(dest, 2, 2, 22));  // the centre samples itself
    OpticalCorrection(src, dest, 0.3, 0.0, 0.0, Tag<T>(kBorderValue));
    EXPECT_TRUE(HasTag(dest, 0, 0, kBorderValue));
    // A coefficient that is not a number sends every pixel to the border.
    OpticalCorrection(src, dest, 0.0, std::numeric_limits<double>::quiet_NaN(), 0.0, Tag<T>(kBorderValue));
    // The centre is included: its squared distance is 0, but 0 x NaN is still NaN, which fails
    // every range comparison.
    for (int i = 0; i < 25; ++i) EXPECT_TRUE(HasTag(dest, i % 5, i / 5, kBorderValue));
    // With a single row or column the limit size - 1 is 0, and index 0 is not below it, so all six
    // pixels are border.
    for (HeightWidth thin : {HeightWidth(1, 6), HeightWidth(6, 1)}) {
        const auto line = Tagged<TypeParam>(thin.height, thin.width);
        OpticalCorrection(line, dest, 0.0, 0.0, 0.0, Tag<T>(kBorderValue));
        for (int i = 0; i < 6; ++i) EXPECT_TRUE(dest.GetFirstPixelPtr()[i] == Tag<T>(kBorderValue));
    }
}

TEST(OpticalCorrection, HalvesTheCornerOffsetOfALargeImage) {
    IntImage<int> src(1000, 1000), dest;
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 1000; ++x) src.PixelAt(x, y) = 1000 * y + x;
    // A border of -1 cannot be mistaken for a pixel, since those run from 0 to 999999.
    OpticalCorrection(src, dest, 1e-6, 0.0, 0.0, -1);
    // s = 2 x 499.5^2, F = 0.499: 0 + 499.5 x 0.499 = 249.25.
    EXPECT_EQ(dest.PixelAt(0, 0), 249 * 1000 + 249);
    // x = 999 - 249.25 = 749.75 truncates to 749; the row is 249 as at the left corner.
    EXPECT_EQ(dest.PixelAt(999, 0), 249 * 1000 + 749);
}

TEST(OpticalCorrection, HigherTermsAndParallelEqualsSerial) {
    DoubleImage src(40, 50), serial, parallel;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) src.PixelAt(x, y) = 100 * y + x;
    {
        // The mode object lives to the end of its block, so the two settings do not overlap.
        korv_test::ParallelMode mode(false);
        OpticalCorrection(src, serial, 1e-4, -2e-7, 1e-10, 7.0);
    }
    {
        korv_test::ParallelMode mode(true);
        OpticalCorrection(src, parallel, 1e-4, -2e-7, 1e-10, 7.0);
    }
    EXPECT_TRUE(serial == parallel);
    // k2 alone moves the corner: s = 24.5^2 + 19.5^2 = 980.5 and F = k2 s^2 = 0.5.
    OpticalCorrection(src, serial, 0.0, 0.5 / (980.5 * 980.5), 0.0, 7.0);
    // x = 0 + 24.5 x 0.5 = 12.25 and y = 0 + 19.5 x 0.5 = 9.75, truncated to (12, 9).
    EXPECT_EQ(serial.PixelAt(0, 0), src.PixelAt(12, 9));
}

TEST(OpticalCorrection, Refusals) {
    ByteImage src(4, 4), empty, dest(1, 2);
    const unsigned char kZero = 0;
    EXPECT_EQ(ErrorOf([&] { OpticalCorrection(empty, dest, 0.0, 0.0, 0.0, kZero); }), "[OpticalCorrection] src is not initialised");
    EXPECT_EQ(ErrorOf([&] { OpticalCorrection(src, src, 0.0, 0.0, 0.0, kZero); }),
              "[OpticalCorrection] src and dest are the same image");
    // Both refusals come before dest or src is resized.
    EXPECT_TRUE(dest.SameHeightWidth(1, 2));
    EXPECT_TRUE(src.SameHeightWidth(4, 4));
}

// Random pixels of every class against the rule written out plainly: rows wider than the reads'
// vector lengths, barrel and pincushion, higher terms, and sources of one or two rows or columns.
TYPED_TEST(OpticalCorrectionTest, EveryPixelFollowsThePlainRule) {
    using T = typename TypeParam::PixelType;
    struct Case {
        int height, width;
        double k1, k2, k3;
    };
    // In the 2 x 2 case r2 = 0.5 and t = 0.15, so column 0 reads x = 0.075 and column 1 reads x =
    // 0.925: all four pixels sample source (0, 0). The cases with one row or column are all
    // border.
    const Case cases[] = {{31, 45, 2e-4, 0, 0}, {40, 37, -3e-4, 0, 0}, {33, 50, 1e-4, 2e-7, -1e-10},
                          {2, 2, 0.3, 0, 0},   {1, 40, 1e-3, 0, 0},   {40, 1, -1e-3, 0, 0}, {2, 41, 5e-4, 0, 0}};
    for (const Case& c : cases) {
        const auto src = korv_test::RandomPixels<TypeParam>(c.height, c.width, 11);
        const T border = korv_test::RandomPixels<TypeParam>(1, 1, 4).PixelAt(0, 0);
        TypeParam dest, want(c.height, c.width);
        OpticalCorrection(src, dest, c.k1, c.k2, c.k3, border);
        const double cy = (c.height - 1) * 0.5, cx = (c.width - 1) * 0.5;
        for (int i = 0; i < c.height; ++i)
            for (int j = 0; j < c.width; ++j) {
                const double dy = i - cy, dx = j - cx, r2 = dx * dx + dy * dy;
                // The grouping of the products and sums decides the rounding, and near a whole
                // number a different last bit would truncate to another pixel.
                const double t = c.k2 == 0 && c.k3 == 0 ? c.k1 * r2 : (c.k1 * r2 + c.k2 * (r2 * r2)) + c.k3 * (r2 * r2 * r2);
                const double x = j - dx * t, y = i - dy * t;
                // The range is tested on the doubles before the casts. Positions between -1 and 0
                // are inside and truncate to 0.
                const bool inside = x > -1 && x < c.width - 1 && y > -1 && y < c.height - 1;
                want.PixelAt(j, i) = inside ? src.PixelAt(static_cast<int>(x), static_cast<int>(y)) : border;
            }
        EXPECT_TRUE(korv_test::SamePixelBits(dest, want)) << c.height << "x" << c.width << " k1 " << c.k1;
    }
}
