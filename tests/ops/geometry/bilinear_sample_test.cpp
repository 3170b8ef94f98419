#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "ops/geometry/bilinear_sample.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;
using bilinear_detail::Cross;
using bilinear_detail::Interpolate;
using bilinear_detail::SampleAt;

// The sampling rule of the rotation, the warp and the optical correction, on a 2 x 3 source:
// interpolation inside, the pixel itself in the last row or column, the border elsewhere.
TEST(BilinearSample, PositionsInsideOnTheLastLinesAndOutside) {
    const double inf = std::numeric_limits<double>::infinity();
    // Row 0: 0 10 20, row 1: 40 50 60.
    const std::vector<double> src = {0, 10, 20, 40, 50, 60};
    struct Case {
        double x, y, value;
    };
    const Case cases[] = {
        {0, 0, 0},        {1.5, 0.5, 35},   {0.25, 0, 2.5},  {0, 0.75, 30},
        {2, 0, 20},       {2.9, 0.5, 20},   {1.5, 1, 50},    {0.5, 1.99, 40},  // last column, last row
        {2.9, 1.9, 60},   {-0.5, 0, -1},    {-1e-9, 0.5, -1}, {0, -0.1, -1},  {3, 0, -1},
        {0, 2, -1},       {korv_test::kNaN, 0, -1},          {0, korv_test::kNaN, -1},
        {inf, 0, -1},     {-inf, 0, -1},    {1e300, 0, -1},  {0, -3e9, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SampleAt<Cross::DownFirst>(src.data(), 3, 2, c.x, c.y, -1.0), c.value) << c.x << ", " << c.y;
}

// Integer results are truncated toward zero, in 8 bits as well; floats are rounded once.
TEST(BilinearSample, StoresInThePixelType) {
    EXPECT_EQ(Interpolate<Cross::RightFirst>(static_cast<unsigned char>(0), static_cast<unsigned char>(10),
                                             static_cast<unsigned char>(0), static_cast<unsigned char>(10), 0.29, 0.0),
              2);
    EXPECT_EQ(Interpolate<Cross::RightFirst>(char{0}, char{-10}, char{0}, char{-10}, 0.29, 0.0), -2);
    EXPECT_EQ(Interpolate<Cross::RightFirst>(short{-100}, short{100}, short{-100}, short{100}, 0.5, 0.3), 0);
    EXPECT_EQ(Interpolate<Cross::RightFirst>(0, 1, 0, 1, 0.999, 0.0), 0);
    EXPECT_EQ(Interpolate<Cross::RightFirst>(0.0f, 1.0f, 0.0f, 1.0f, 0.1, 0.0), 0.1f);
    EXPECT_EQ(Interpolate<Cross::RightFirst>(0.0, 1.0, 0.0, 1.0, 0.1, 0.0), 0.1);
    // Differences that leave the int range wrap instead of overflowing.
    const int big = std::numeric_limits<int>::max(), small = std::numeric_limits<int>::min();
    EXPECT_EQ(Interpolate<Cross::RightFirst>(small, big, small, big, 0.0, 0.0), small);
}

// The order in which the cross term is formed shows in the real types once its partial sums
// round; at fx = fy = 1 the value is the cross term alone.
TEST(BilinearSample, CrossTermOrderPerTransform) {
    struct Case {
        double p00, right, down, diagonal;
        double rightFirst, downFirst, diagonalFirst;
    };
    const Case cases[] = {
        {1e17, 1.0, 1e17, 0.0, 0.0, -1.0, 0.0},
        {1e17, 1e17, 1.0, 0.0, -1.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Interpolate<Cross::RightFirst>(c.p00, c.right, c.down, c.diagonal, 1.0, 1.0), c.rightFirst);
        EXPECT_EQ(Interpolate<Cross::DownFirst>(c.p00, c.right, c.down, c.diagonal, 1.0, 1.0), c.downFirst);
        EXPECT_EQ(Interpolate<Cross::DiagonalFirst>(c.p00, c.right, c.down, c.diagonal, 1.0, 1.0), c.diagonalFirst);
    }
}
