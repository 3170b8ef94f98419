/*
 * Checks HawkEye, which zooms the whole source down to the destination's size and then lays ever
 * smaller frames, cut from the middle of the source, over the middle of the result, each nearer to
 * full scale than the one before. Sources hold their own coordinates, so a destination pixel tells
 * where it was read and therefore which level covers it.
 */
#include <gtest/gtest.h>

#include "core/image_classes.h"
#include "ops/geometry/overview.h"
#include "ops/geometry/zoom.h"
#include "tests/ops/geometry/geometry_test_support.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

namespace {
template <class Img>
class HawkEyeTest : public ::testing::Test {};
TYPED_TEST_SUITE(HawkEyeTest, korv_test::AllImageClasses);

// Pixel (x, y) holds 1000 y + x.
IntImage<int> Positions(int height, int width) {
    // The values are unique only up to a width of 1000; the widest source here has 640 columns.
    IntImage<int> img(height, width);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) img.PixelAt(x, y) = 1000 * y + x;
    return img;
}
}  // namespace

TYPED_TEST(HawkEyeTest, FewerThanTwoLevelsIsTheZoomAlone) {
    const auto src = korv_test::Tagged<TypeParam>(12, 16);
    TypeParam zoomed, dest;
    Zoom(src, zoomed, 0.5, 0.5);
    // 12 x 16 to 6 x 8 is the factor 0.5 both ways, and with no second level there is no frame to
    // insert.
    for (int levels : {1, 0, -3}) {
        HawkEye(src, dest, HeightWidth(6, 8), levels);
        EXPECT_TRUE(dest == zoomed) << levels;
    }
}

TEST(HawkEye, FramesOfTheSourcesOwnSizeAreInsertedUnscaled) {
    // Level 2 cuts 66 x 66 at (17, 17) and inserts it at (16, 16); level 3 cuts 33 x 33 at
    // (34, 34) and inserts it at (33, 33).
    const auto src = Positions(100, 100);
    IntImage<int> dest;
    HawkEye(src, dest, HeightWidth(100, 100), 3);
    ASSERT_TRUE(dest.SameHeightWidth(100, 100));
    struct Case {
        int x, y, expected;
    };
    // Both frames are cut one pixel further in than they are inserted, so the centre reads one
    // more on each axis: (16, 16) gives 17017. The level 2 frame covers 16 to 16 + 66 - 1 = 81,
    // and at 82 the background shows again.
    const Case cases[] = {
        {0, 0, 0},        {15, 15, 15015},  {16, 16, 17017}, {81, 81, 82082}, {82, 82, 82082},
        {32, 32, 33033},  {33, 33, 34034},  {65, 65, 66066}, {66, 66, 67067}, {99, 50, 50099},
    };
    for (const auto& c : cases) EXPECT_EQ(dest.PixelAt(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST(HawkEye, TwoLevelsShowTheCentreAtFullScale) {
    const auto src = Positions(400, 400);
    IntImage<int> dest;
    HawkEye(src, dest, HeightWidth(200, 200), 2);
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 200; x += 3) {
            // The inner frame is 200 / 2 = 100 pixels wide and starts at 50. It is cut at 150,
            // which gives the offset of 100, while the background reads every second pixel.
            const bool inner = x >= 50 && x < 150 && y >= 50 && y < 150;
            const int expected = inner ? 1000 * (y + 100) + x + 100 : 1000 * 2 * y + 2 * x;
            ASSERT_EQ(dest.PixelAt(x, y), expected) << x << "," << y;
        }
}

TEST(HawkEye, ZoomedFrameAndAspectWidth) {
    // Level 2 (factors 0.75) cuts 213 rows x 284 columns at x 178, y 134, zooms it to 160 x 213 and
    // inserts it at x 53, y 40; level 3 cuts 80 x 106 at x 267, y 200 and inserts it unscaled at
    // x 106, y 80.
    const auto src = Positions(480, 640);
    IntImage<int> dest, aspect;
    HawkEye(src, dest, HeightWidth(240, 320), 3);
    // A width of 0 is derived from the source's aspect: 240 x 640 / 480 = 320.
    HawkEye(src, aspect, HeightWidth(240, 0), 3);
    EXPECT_TRUE(dest == aspect);
    EXPECT_EQ(dest.PixelAt(53, 40), 134 * 1000 + 178);
    EXPECT_EQ(dest.PixelAt(106, 80), 200 * 1000 + 267);
    // The last pixel of the level 3 frame, which is 106 columns by 80 rows.
    EXPECT_EQ(dest.PixelAt(106 + 105, 80 + 79), (200 + 79) * 1000 + 267 + 105);
    EXPECT_EQ(dest.PixelAt(52, 40), 80 * 1000 + 104);  // background, zoomed by 0.5
    // A frame at the factor 1 is inserted without a zoom.
    HawkEye(src, dest, HeightWidth(470, 635), 2);
    // The background here would come from about 158 x 640 / 635 = 159 and 117 x 480 / 470 = 119,
    // so (162, 123) shows that the frame was read.
    EXPECT_EQ(dest.PixelAt(158, 117), src.PixelAt(162, 123));
}

TEST(HawkEye, Refusals) {
    const auto src = Positions(30, 30);
    IntImage<int> empty, dest(1, 2);
    struct Case {
        const IntImage<int>* source;
        IntImage<int>* target;
        HeightWidth size;
        int levels;
        const char* text;
    };
    // The source passed as its own target is a const object, so the refusal has to come before any
    // write. Size {0, 0} derives a width of 0 and fails on factorX, while {0, 5} has a valid width
    // and fails on factorY. The last frame is 1 / levels of the destination (100 / 3 = 33 above),
    // so 10 / 12 truncates to 0 and the cut is refused.
    const Case cases[] = {
        {&empty, &dest, {5, 5}, 2, "[HawkEye] src is not initialised"},
        {&src, const_cast<IntImage<int>*>(&src), {5, 5}, 2, "[HawkEye] src and dest are the same image"},
        {&src, &dest, {31, 5}, 2, "[HawkEye] size dest image must be <= size src image"},
        {&src, &dest, {5, 31}, 2, "[HawkEye] size dest image must be <= size src image"},
        {&src, &dest, {0, 0}, 2, "[Zoom] factorX <= 0"},
        {&src, &dest, {0, 5}, 2, "[Zoom] factorY <= 0"},
        {&src, &dest, {-4, 5}, 2, "[Zoom] factorY <= 0"},
        {&src, &dest, {10, 10}, 12, "[ROI] height or width <= 0"},
        {&src, &dest, {10, 10}, 2147483647, "[ROI] height or width <= 0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf([&] { HawkEye(*c.source, *c.target, c.size, c.levels); }), c.text) << c.text;
}
