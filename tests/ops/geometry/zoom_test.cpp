/*
 * Checks zooming without interpolation by filling the source with tags and naming, for the
 * destination's rows and columns, the source row and column each must show. The expectations
 * follow two formulas: a side of n pixels becomes n x factor + 0.5, truncated, and destination
 * index i reads source index i / factor, truncated. The size form derives its factors from the
 * asked size. The other tests pin down the kept band count, which arguments are refused and in
 * which order, and that dest then keeps its size.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/image_classes.h"
#include "ops/geometry/zoom.h"
#include "tests/ops/parallel_mode.h"
#include "tests/ops/geometry/geometry_test_support.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

namespace {
template <class Img>
class ZoomTest : public ::testing::Test {};

using korv_test::AllImageClasses;
TYPED_TEST_SUITE(ZoomTest, AllImageClasses);

using korv_test::Tag;

using korv_test::FillTags;
// Every pixel (i, j) of dest must be src pixel (rows[i], cols[j]).
template <class Img>
void ExpectSamples(const Img& dest, const std::vector<int>& rows, const std::vector<int>& cols) {
    ASSERT_EQ(dest.GetHeight(), static_cast<int>(rows.size()));
    ASSERT_EQ(dest.GetWidth(), static_cast<int>(cols.size()));
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < cols.size(); ++j)
            ASSERT_TRUE(dest.PixelAt(static_cast<int>(j), static_cast<int>(i)) ==
                        Tag<typename Img::PixelType>(10 * rows[i] + cols[j]))
                << "pixel (" << j << ", " << i << ")";
}

}  // namespace

TYPED_TEST(ZoomTest, SamplesTheTruncatedPosition) {
    for (bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        TypeParam src(5, 5), dest;
        FillTags(src);
        Zoom(src, dest, 1.0, 1.0);
        ExpectSamples(dest, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4});
        Zoom(src, dest, 0.5, 0.5);  // 5 x 0.5 + 0.5 = 3
        ExpectSamples(dest, {0, 2, 4}, {0, 2, 4});
        // Rows: 5 x 0.4 + 0.5 = 2.5 is cut to 2, and row 1 reads 1 / 0.4 = 2.5, so 2. Column 4
        // reads 4 / 1.5 = 2.67, so 2 as well.
        Zoom(src, dest, 1.5, 0.4);  // width 8, height 2
        ExpectSamples(dest, {0, 2}, {0, 0, 1, 2, 2, 3, 4, 4});
    }
}

TYPED_TEST(ZoomTest, EnlargesIntoBlocks) {
    TypeParam src(3, 3), dest;
    FillTags(src);
    Zoom(src, dest, 2.0, 2.0);
    ExpectSamples(dest, {0, 0, 1, 1, 2, 2}, {0, 0, 1, 1, 2, 2});
}

TYPED_TEST(ZoomTest, SizeFormGivesExactlyTheAskedSize) {
    TypeParam src(4, 14), dest;
    FillTags(src);
    Zoom(src, dest, HeightWidth(4, 14));
    ExpectSamples(dest, {0, 1, 2, 3}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
    // 9 / (18 / 14.0) is just below 7 in double precision.
    Zoom(src, dest, HeightWidth(3, 18));
    ASSERT_EQ(dest.GetWidth(), 18);
    ASSERT_EQ(dest.GetHeight(), 3);
    // Truncating the quotient gives column 6 where exact arithmetic would give 7, so a change in
    // how the position is computed shows up here.
    EXPECT_TRUE(dest.PixelAt(9, 0) == Tag<typename TypeParam::PixelType>(6));
}

TYPED_TEST(ZoomTest, KeepsTheDestinationsBandCount) {
    TypeParam src(2, 2), dest(1, 1);
    // Set before the call, since dest has to grow from 1 x 1 to 4 x 4 without losing it.
    dest.SetNrChans(3);
    Zoom(src, dest, 2.0, 2.0);
    EXPECT_EQ(dest.GetNrChans(), 3);
}

TEST(Zoom, RefusesBadArgumentsBeforeTouchingDest) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    ByteImage src(4, 4), empty, dest(2, 3);
    struct Case {
        const ByteImage* source;
        ByteImage* target;
        double fx, fy;
        const char* text;
    };
    // A factor of 0.000001 still counts as zero, while 0.0000011 passes that check and fails on
    // size: 4 x 0.0000011 + 0.5 truncates to 0. NaN must be refused as a factor although NaN <= 0
    // is false, so a plain <= comparison would not do.
    const Case cases[] = {
        {&empty, &dest, 1.0, 1.0, "[Zoom] src is not initialised"},
        {&src, &src, 1.0, 1.0, "[Zoom] src and dest are the same image"},
        {&src, &dest, 0.0, 0.0, "[Zoom] factorX <= 0"},
        {&src, &dest, 0.000001, 1.0, "[Zoom] factorX <= 0"},
        {&src, &dest, -2.0, 1.0, "[Zoom] factorX <= 0"},
        {&src, &dest, 1.0, 0.000001, "[Zoom] factorY <= 0"},
        {&src, &dest, 0.1, 1.0, "[Zoom] image too small"},
        {&src, &dest, 0.0000011, 1.0, "[Zoom] image too small"},
        {&src, &dest, 1e12, 1.0, "[Zoom] resulting image too large"},
        {&src, &dest, kInf, 1.0, "[Zoom] resulting image too large"},
        {&src, &dest, kNaN, 1.0, "[Zoom] factorX <= 0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorOf([&] { Zoom(*c.source, *c.target, c.fx, c.fy); }), c.text) << c.fx << " " << c.fy;
        EXPECT_TRUE(dest.SameHeightWidth(2, 3));
    }
    // Sizes that fit the rows but not the pixel count.
    ByteImage wide(1, 100000);
    // 3 x 10^9 pixels exceed the largest 32-bit int, though each side fits.
    EXPECT_NE(ErrorOf([&] { Zoom(wide, dest, 1.0, 30000.0); }).find("[Zoom] image of 30000 x 100000"),
              std::string::npos);
}

TEST(Zoom, SizeFormErrors) {
    ByteImage src(2000000, 1), empty, dest;
    // factorY is 1 / 2000000 = 5e-7, below the limit. With 0 x 0 both factors are zero and X is
    // reported first.
    EXPECT_EQ(ErrorOf([&] { Zoom(src, dest, HeightWidth(1, 1)); }), "[Zoom] factorY <= 0");
    EXPECT_EQ(ErrorOf([&] { Zoom(src, dest, HeightWidth(0, 0)); }), "[Zoom] factorX <= 0");
    EXPECT_EQ(ErrorOf([&] { Zoom(empty, dest, HeightWidth(3, 3)); }), "[Zoom] src is not initialised");
}
