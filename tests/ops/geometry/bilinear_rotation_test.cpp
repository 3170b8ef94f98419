/*
 * Checks the bilinear rotation in its two forms: Rotate turns about a given pixel and keeps the
 * source size, RotateFull enlarges dest to hold the whole turned image plus a border and returns
 * an offset into it. Angles are in radians, positive ones clockwise on screen. Exact results are
 * checked for no turn and a quarter turn, then positions outside the source, the choice between
 * nearest and bilinear, refusals, and equal results on one and all threads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "core/image_classes.h"
#include "ops/geometry/bilinear.h"
#include "ops/geometry/rotation.h"
#include "ops/geometry/rotation_full.h"
#include "tests/ops/geometry/bilinear_cases.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::kBilinearPi;
using korv_test::kNearestPi;
using korv_test::kOrdTypes;
using korv_test::Px;

// Without a turn every position is a pixel position: an exact copy, last row and column included;
// the full form frames it with four border pixels on every side.
TEST(BilinearRotation, NoTurnCopies) {
    for (const ImageType type : kOrdTypes)
        korv_test::WithOrdClass(type, [&](auto cls) {
            using Img = typename decltype(cls)::type;
            using T = typename Img::PixelType;
            const Img src = korv_test::Scrambled<Img>(5, 7);
            Img dest;
            // With a zero angle the pivot drops out, so (2, 1) needs no special relation to the
            // image.
            Rotate(src, dest, XYCoord{2, 1}, 0.0, Px<T>(3), kBilinearPi);
            EXPECT_TRUE(dest == src) << static_cast<int>(type);

            // The offset is where the source's origin lies in dest. Four border pixels on each
            // side turn 5 x 7 into 13 x 15, and the source fills columns 4 to 10 and rows 4 to 8.
            const XYCoord offset = RotateFull(src, dest, 0.0, Px<T>(3), kBilinearPi);
            EXPECT_EQ(offset, (XYCoord{4, 4}));
            ASSERT_TRUE(dest.SameHeightWidth(13, 15));
            for (int y = 0; y < 13; ++y)
                for (int x = 0; x < 15; ++x) {
                    const bool inside = x >= 4 && x < 11 && y >= 4 && y < 9;
                    ASSERT_EQ(dest.PixelAt(x, y), inside ? src.PixelAt(x - 4, y - 4) : Px<T>(3)) << x << ", " << y;
                }
        });
}

// A quarter turn clockwise: the pixel right of the centre moves below it. On a ramp the
// interpolated values are the ramp's own wherever the four neighbours lie inside.
TEST(BilinearRotation, QuarterTurnWithItsOffset) {
    DoubleImage ramp(5, 5), dest;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) ramp.PixelAt(x, y) = 10.0 * y + x;
    Rotate(ramp, dest, XYCoord{2, 2}, std::numbers::pi / 2, -1.0, kBilinearPi);
    // dest (x, y) samples the source at (y, 4 - x), hence 10 (4 - x) + y. The outermost pixels are
    // left out: the cosine of the rounded pi / 2 is not exactly zero, so their positions may fall
    // just outside the ramp and take the border.
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 3; ++x) EXPECT_NEAR(dest.PixelAt(x, y), 10.0 * (4 - x) + y, 1e-9) << x << ", " << y;
    EXPECT_NEAR(dest.PixelAt(2, 3), ramp.PixelAt(3, 2), 1e-9);

    const DoubleImage small = korv_test::Scrambled<DoubleImage>(2, 3);
    DoubleImage full, nearest;
    // The 2 x 3 source becomes 3 high and 2 wide, 11 x 10 with the frame. The turn carries the
    // top-left corner to the right-hand side, so the offset is 4 + 2 = 6 across and 4 down.
    const XYCoord offset = RotateFull(small, full, std::numbers::pi / 2, -1.0, kBilinearPi);
    EXPECT_EQ(offset, (XYCoord{6, 4}));
    EXPECT_TRUE(full.SameHeightWidth(11, 10));
    EXPECT_EQ(RotateFull(small, nearest, std::numbers::pi / 2, -1.0, kNearestPi), offset);
    EXPECT_TRUE(nearest.SameHeightWidth(11, 10));
}

// Positions no pixel can hold give the border value, without undefined conversions.
TEST(BilinearRotation, FarAndNonFinitePositionsGiveTheBorder) {
    const Int16Image src = korv_test::Scrambled<Int16Image>(4, 6);
    Int16Image dest;
    // The expected image for positions that all miss. The border value 77 does not occur among the
    // source pixels, so a copied pixel could not pass for border.
    const Int16Image allBorder = [] {
        Int16Image img(4, 6);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) img.PixelAt(x, y) = 77;
        return img;
    }();
    Rotate(src, dest, XYCoord{2000000000, -2000000000}, 0.5, short{77}, kBilinearPi);
    EXPECT_TRUE(dest == allBorder);
    Rotate(src, dest, XYCoord{1, 1}, korv_test::kNaN, short{77}, kBilinearPi);
    EXPECT_TRUE(dest == allBorder);
    // A huge but finite angle still has a sine and cosine, so the positions may hit the source;
    // only the size is certain.
    Rotate(src, dest, XYCoord{1, 1}, 1e300, short{77}, kBilinearPi);
    EXPECT_TRUE(dest.SameHeightWidth(4, 6));
    // An infinite angle gives no usable extent: dest is the frame alone, 4 + 4 on each axis, and
    // the offset is that of no turn.
    const XYCoord offset = RotateFull(src, dest, korv_test::kInf, short{77}, kBilinearPi);
    EXPECT_EQ(offset, (XYCoord{4, 4}));
    EXPECT_TRUE(dest.SameHeightWidth(8, 8));
}

// Nearest is the rotation of every type; any value but nearest interpolates.
TEST(BilinearRotation, InterpolationWordRoutes) {
    for (const ImageType type : kOrdTypes)
        korv_test::WithOrdClass(type, [&](auto cls) {
            using Img = typename decltype(cls)::type;
            using T = typename Img::PixelType;
            const Img src = korv_test::Scrambled<Img>(9, 11);
            Img ours, all;
            Rotate(src, ours, XYCoord{4, 3}, 0.7, Px<T>(5), kNearestPi);
            Rotate(src, all, XYCoord{4, 3}, 0.7, Px<T>(5));
            EXPECT_TRUE(ours == all) << static_cast<int>(type);
            // RotateFull is compared in its offset as well as its pixels. An angle of -2.1 is
            // about -120 degrees, so it goes beyond a quarter turn, the other way round.
            EXPECT_EQ(RotateFull(src, ours, -2.1, Px<T>(5), kNearestPi), RotateFull(src, all, -2.1, Px<T>(5)));
            EXPECT_TRUE(ours == all) << static_cast<int>(type);
            Rotate(src, ours, XYCoord{4, 3}, 0.7, Px<T>(5), kBilinearPi);
            Rotate(src, all, XYCoord{4, 3}, 0.7, Px<T>(5), static_cast<PixelInterpolation>(2));
            EXPECT_TRUE(ours == all) << static_cast<int>(type);
        });
}

TEST(BilinearRotation, RefusesBeforeTouchingDest) {
    FloatImage src(3, 4), empty, dest(2, 2);
    for (const PixelInterpolation pi : {kBilinearPi, kNearestPi}) {
        EXPECT_EQ(ErrorOf([&] { Rotate(empty, dest, XYCoord{0, 0}, 1.0, 0.0f, pi); }), "[Rotate] src is not initialised");
        EXPECT_EQ(ErrorOf([&] { Rotate(src, src, XYCoord{0, 0}, 1.0, 0.0f, pi); }),
                  "[Rotate] src and dest are the same image");
        EXPECT_EQ(ErrorOf([&] { RotateFull(empty, dest, 1.0, 0.0f, pi); }), "[RotateFull] src is not initialised");
        EXPECT_EQ(ErrorOf([&] { RotateFull(src, src, 1.0, 0.0f, pi); }),
                  "[RotateFull] src and dest are the same image");
        EXPECT_TRUE(dest.SameHeightWidth(2, 2));
        // src is also passed as dest above, so its size is checked too.
        EXPECT_TRUE(src.SameHeightWidth(3, 4));
    }
}

TEST(BilinearRotation, SameResultOnOneAndOnAllThreads) {
    korv_test::ExpectSameOnAllThreads([](const auto& src, auto& dest) {
        Rotate(src, dest, XYCoord{20, 15}, 0.7, Px<korv_test::PixelOf<decltype(src)>>(1), kBilinearPi);
    });
    // RotateFull gets its own run because it also works out the size of dest, and the opposite
    // sign of the angle tilts the sampling the other way.
    korv_test::ExpectSameOnAllThreads([](const auto& src, auto& dest) {
        RotateFull(src, dest, -0.4, Px<korv_test::PixelOf<decltype(src)>>(1), kBilinearPi);
    });
}
