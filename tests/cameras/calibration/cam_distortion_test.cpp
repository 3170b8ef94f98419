#include "cameras/calibration/cam_distortion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "cameras/calibration/cam_calibration.h"
#include "core/image_classes.h"
#include "tests/support/error_text.h"

namespace {

using namespace QZ_Korvcore_V3;

template <class T>
class CamDistortionTyped : public ::testing::Test {};
using OrdPixelTypes = ::testing::Types<unsigned char, char, short, int, float, double>;
TYPED_TEST_SUITE(CamDistortionTyped, OrdPixelTypes);

// Values 1 .. 100 in a cycle, never 0, so nothing of the source counts as a gap.
template <class T>
NumImage<T> Ramp(int height, int width) {
    NumImage<T> image(height, width);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.PixelAt(x, y) = static_cast<T>(1 + (y * width + x) % 100);
    return image;
}

TYPED_TEST(CamDistortionTyped, NoDistortionKeepsEveryPixelInPlace) {
    const NumImage<TypeParam> src = Ramp<TypeParam>(480, 640);
    NumImage<TypeParam> dest;
    CamDistortion(src, dest, {0.3, -0.2}, 1, 0.01, 0.01, 0, 0, 0);
    EXPECT_EQ(dest.GetHeight(), 480);
    EXPECT_EQ(dest.GetWidth(), 640);
    EXPECT_TRUE(dest == src);
}

// sx 2 doubles the width about the centre column: the source columns land on every second
// column, the others are gaps filled with the mean of their non-zero neighbours. Targets round
// as (int)(x' + 0.5), toward zero: column 0 goes to x' = -2, (int)(-1.5) = -1, one right of the
// work image's first column, so the gaps are columns 0, 3, 5, 7 and 9.
TYPED_TEST(CamDistortionTyped, HorizontalScaleTwoFillsEverySecondColumn) {
    const int h = 4, w = 5;  // centre column 2
    NumImage<TypeParam> src(h, w);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) src.PixelAt(x, y) = static_cast<TypeParam>(10 * (x + 1));
    NumImage<TypeParam> dest;
    CamDistortion(src, dest, {0, 0}, 2, 1, 1, 0, 0, 0);
    // Corners: x'(0) = -2, x'(5) = 8: 10 columns from -2; rows 0 .. 4.
    ASSERT_EQ(dest.GetWidth(), 10);
    ASSERT_EQ(dest.GetHeight(), 4);
    const int column[5] = {1, 2, 4, 6, 8};
    for (int y = 1; y + 1 < h; ++y) {
        for (int x = 0; x < w; ++x) EXPECT_EQ(dest.PixelAt(column[x], y), src.PixelAt(x, y)) << x << "," << y;
        for (int x = 1; x + 1 < w; ++x) {
            // Between 10 (x + 1) and 10 (x + 2), over three rows of each: the mean of both.
            EXPECT_EQ(dest.PixelAt(2 * x + 1, y), static_cast<TypeParam>(10 * (x + 1) + 5)) << x << "," << y;
        }
        EXPECT_EQ(dest.PixelAt(0, y), 0);  // border gaps stay
        EXPECT_EQ(dest.PixelAt(9, y), 0);
    }
}

// A negative coefficient keeps the source's size; pixels whose targets leave it are lost and
// every other one lands at its own target, a later pixel of the scan winning a shared target.
TEST(CamDistortion, NegativeKappaKeepsTheSizeAndDropsWhatLeaves) {
    const int h = 60, w = 80;
    const NumImage<int> src = Ramp<int>(h, w);
    NumImage<int> dest;
    const Coord2D pp{0.1, 0.05};
    const double sx = 1.3, dx = 0.05, dy = 0.04, k1 = -0.002, k2 = 0.0001, k3 = -1e-5;
    CamDistortion(src, dest, pp, sx, dx, dy, k1, k2, k3);
    ASSERT_EQ(dest.GetHeight(), h);
    ASSERT_EQ(dest.GetWidth(), w);
    // The plain forward mapping, then the gaps: every pixel the scan wrote holds its value.
    NumImage<int> scattered(h, w);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) scattered.PixelAt(x, y) = 0;
    int lost = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const XYCoord t = CorrectXYCoord({x, y}, h, w, pp, sx, dx, dy, k1, k2, k3);
            if (t.x >= 0 && t.x < w && t.y >= 0 && t.y < h) {
                scattered.PixelAt(t.x, t.y) = src.PixelAt(x, y);
            } else {
                ++lost;
            }
        }
    }
    EXPECT_GT(lost, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (scattered.PixelAt(x, y) != 0) {
                EXPECT_EQ(dest.PixelAt(x, y), scattered.PixelAt(x, y)) << x << "," << y;
            }
        }
}

// Zeros of the source look like gaps: inside the frame they take their neighbours' mean; a
// zero whose eight neighbours are all zero stays.
TEST(CamDistortion, ZerosAreFilledUnlessAllTheirNeighboursAreZero) {
    NumImage<unsigned char> src(7, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) src.PixelAt(x, y) = 8;
    src.PixelAt(1, 1) = 0;
    for (int y = 3; y <= 5; ++y)
        for (int x = 3; x <= 5; ++x) src.PixelAt(x, y) = 0;
    src.PixelAt(0, 6) = 0;  // on the border: copied as it is
    NumImage<unsigned char> dest;
    CamDistortion(src, dest, {0, 0}, 1, 1, 1, 0, 0, 0);
    EXPECT_EQ(dest.PixelAt(1, 1), 8);
    EXPECT_EQ(dest.PixelAt(4, 4), 0);
    EXPECT_EQ(dest.PixelAt(3, 3), 8);  // five non-zero neighbours
    EXPECT_EQ(dest.PixelAt(0, 6), 0);
}

TEST(CamDistortion, Refusals) {
    const NumImage<float> src = Ramp<float>(4, 4);
    NumImage<float> dest(2, 2);
    NumImage<float> empty;
    NumImage<float> same = Ramp<float>(4, 4);
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const NumImage<float>* src;
        NumImage<float>* dest;
        double sx, dx, dy, k1;
        const char* text;
    } cases[] = {
        {&empty, &dest, 1, 1, 1, 0, "[CamDistortion] src is not initialised"},
        {&same, &same, 1, 1, 1, 0, "[CamDistortion] src and dest are the same image"},
        {&src, &dest, 1, 0, 1, 0, "[CamDistortion] dx and dy should not be 0"},
        {&src, &dest, 1, 1, 0, -1, "[CamDistortion] dx and dy should not be 0"},
        {&src, &dest, inf, 1, 1, 0, "[CamDistortion] corrected image corners are not finite"},
        {&src, &dest, 1, 1, 1, 1e308, "[CamDistortion] corrected image corners are not finite"},
        {&src, &dest, 1e12, 1, 1, 0,
         "[CamDistortion] image of 4 x 4000000000000 pixels is too large (height x width must stay below 2^31)"},
        {&src, &dest, 2.5e8, 1, 1, 0,
         "[CamDistortion] image of 4 x 1000000000 pixels is too large (height x width must stay below 2^31)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(korv_test::ErrorOf([&] { CamDistortion(*c.src, *c.dest, {0, 0}, c.sx, c.dx, c.dy, c.k1, 0, 0); }),
                  c.text)
            << c.text;
        EXPECT_EQ(dest.GetWidth(), 2);
    }
}

}  // namespace
