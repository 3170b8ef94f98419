// The Kuwahara filter's window choice and edges, and the filling of marked pixels.

#include <gtest/gtest.h>

#include <cmath>

#include "ops/filters/interpolate_marked.h"
#include "ops/filters/kuwahara_filter.h"
#include "tests/ops/filters/filter_test_support.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::ImageOf;

// A radius of 3 gives four 3 x 3 windows that meet in the centre pixel, so a 5 x 5 image has one
// position with all four inside it.
TEST(KuwaharaFilter, TakesTheMeanOfTheWindowWithTheSmallestRange) {
    const ByteImage split = ImageOf<ByteImage>(5, 5, {10, 10, 200, 200, 200, 10, 10, 200, 200, 200, 10, 10, 200, 200,
                                                      200, 10, 10, 200, 200, 200, 10, 10, 200, 200, 200});
    ByteImage dest;
    KuwaharaFilter(split, dest, 3, EdgeRemove);
    // The left windows hold 10 and 200, a range of 190. The right windows hold 200 alone, a range
    // of 0, so their mean is taken.
    ASSERT_EQ(dest.GetHeight(), 1);
    EXPECT_EQ(dest.PixelAt(0, 0), 200);
    // Ties go to the earlier window: the upper windows range 90, both lower ones 0.
    const Int16Image ties = ImageOf<Int16Image>(3, 3, {0, 90, 0, 5, 5, 5, 5, 5, 5});
    Int16Image out;
    KuwaharaFilter(ties, out, 2, EdgeCopy);
    EXPECT_EQ(out.PixelAt(1, 1), 5);
    // Integer means truncate toward zero.
    KuwaharaFilter(ImageOf<Int16Image>(3, 3, {-1, -2, -9, -2, -2, -9, -9, -9, -9}), out, 2, EdgeCopy);
    // The upper left window has the smallest range, 1, and sums to -7. The quotient -1.75 becomes
    // -1.
    EXPECT_EQ(out.PixelAt(1, 1), -1);
    // An Int8 window holding -100 and 100 has range 200.
    Int8Image i8;
    KuwaharaFilter(ImageOf<Int8Image>(3, 3, {-100, 0, 0, 100, 0, 0, 0, 0, 0}), i8, 2, EdgeCopy);
    EXPECT_EQ(i8.PixelAt(1, 1), 0);
}

TEST(KuwaharaFilter, EdgesAndRadiusRounding) {
    const ByteImage src = korv_test::RandomImage<ByteImage>(10, 12, 4, 0, 255);
    // Radius 3 reaches two pixels to each side, so EdgeRemove takes four from each dimension: 10 x
    // 12 becomes 6 x 8.
    const struct {
        FixEdge edge;
        int h, w;
    } sizes[] = {{EdgeRemove, 6, 8}, {EdgeCopy, 10, 12}, {EdgeZero, 10, 12}, {EdgeExtend, 10, 12}};
    for (const auto& s : sizes) {
        ByteImage dest;
        KuwaharaFilter(src, dest, 3, s.edge);
        EXPECT_EQ(dest.GetHeight(), s.h);
        EXPECT_EQ(dest.GetWidth(), s.w);
        if (s.edge == EdgeZero) {
            // Position (1, 1) lies in the border strip two pixels wide, which EdgeZero clears.
            EXPECT_EQ(dest.PixelAt(1, 1), 0);
        }
    }
    FloatImage f = korv_test::RandomImage<FloatImage>(4, 4, 2), copy;
    // 1.4 acts as radius 1: each window is the pixel itself, and EdgeRemove has no strip to take
    // off.
    KuwaharaFilter(f, copy, 1.4f, EdgeRemove);
    EXPECT_TRUE(copy == f);
    ByteImage dest;
    EXPECT_EQ(ErrorOf([&] { KuwaharaFilter(src, dest, 0, EdgeCopy); }), "[KuwaharaFilter] radius must be >= 1");
    // Radius 2 loses one pixel on each side, which leaves nothing of a 2 x 2 image.
    EXPECT_EQ(ErrorOf([&] { KuwaharaFilter(ImageOf<ByteImage>(2, 2, {1, 2, 3, 4}), dest, 2, EdgeRemove); }),
              "[ROI] height or width <= 0");
    // src is a const object, so the refusal has to come before a pixel is written through the
    // cast.
    EXPECT_EQ(ErrorOf([&] { KuwaharaFilter(src, const_cast<ByteImage&>(src), 2, EdgeCopy); }),
              "[KuwaharaFilter] src and dest are the same image");
}

TEST(InterpolateAtSpecificPixel, FillsInnerMarkedPixelsFromUnmarkedNeighbours) {
    // The mark is 0 in each case. The first sum, 400, exceeds a byte, and 31 / 3 is cut to 10.
    // With no unmarked neighbour the centre keeps the mark.
    const struct {
        std::vector<double> pixels;
        double filled;
    } cases[] = {
        {{200, 200, 0, 0, 0, 0, 0, 0, 0}, 200},
        {{10, 10, 11, 0, 0, 0, 0, 0, 0}, 10},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        ByteImage dest;
        InterpolateAtSpecificPixel(ImageOf<ByteImage>(3, 3, c.pixels), dest, static_cast<unsigned char>(0));
        EXPECT_EQ(dest.PixelAt(1, 1), c.filled);
    }
    Int8Image i8;
    InterpolateAtSpecificPixel(ImageOf<Int8Image>(3, 3, {-3, -4, 0, 0, 0, 0, 0, 0, 0}), i8, static_cast<char>(0));
    // The mean -3.5 is cut toward zero.
    EXPECT_EQ(i8.PixelAt(1, 1), -3);
    // A 3 x 3 block of marks keeps its centre; the rest are filled from outside the block.
    std::vector<double> block(25, 8);
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 3; ++x) block[static_cast<std::size_t>(y * 5 + x)] = 0;
    Int32Image i32;
    InterpolateAtSpecificPixel(ImageOf<Int32Image>(5, 5, block), i32, 0);
    // Neighbours have to come from the source: reading pixels already filled would give the centre
    // an 8 from (1, 1).
    EXPECT_EQ(i32.PixelAt(2, 2), 0);
    EXPECT_EQ(i32.PixelAt(1, 1), 8);
    FloatImage f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    InterpolateAtSpecificPixel(ImageOf<FloatImage>(3, 3, {1, nan, 1, 1, 0, 1, 1, 1, 1}), f, 0.0f);
    // NaN is unequal to the mark 0, so it counts as an unmarked neighbour and carries through the
    // mean.
    EXPECT_TRUE(std::isnan(f.PixelAt(1, 1)));
    ByteImage row;
    // One row has no room for the strips of one pixel above and below.
    EXPECT_EQ(ErrorOf([&] { InterpolateAtSpecificPixel(ImageOf<ByteImage>(1, 5, {0, 0, 0, 0, 0}), row, static_cast<unsigned char>(0)); }),
              "[FixEdges] upper, lower, left or width outside imagewhen used in mask operation, origin is outside mask");
}
