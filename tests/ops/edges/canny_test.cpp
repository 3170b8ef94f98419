/*
 * Checks the Canny edge detector on signed integer images, where dest holds 1 on an edge and 0
 * elsewhere. The first tests use squares with a known outline, flat and thin images, in-place use
 * and refused input. The last test rebuilds the result from the separate steps, GaussianFilter,
 * Sobel, NonMaximumSuppression and ThresholdHysteresis in that order, and compares it with Canny
 * on noise, so a shortcut inside Canny that alters the outcome shows up there.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/image_classes.h"
#include "ops/edges/canny.h"
#include "ops/edges/gradient_operators.h"
#include "ops/filters/gaussian_filters.h"
#include "ops/filters/suppression_crossings.h"
#include "ops/integer/hysteresis_isodata.h"
#include "tests/ops/edges/edge_test_support.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_edges_test::Synthetic;
using korv_test::ErrorOf;

namespace {
// 100 on the square [lo, hi] x [lo, hi], 0 around it.
template <class Img>
Img CannySquare(int side, int lo, int hi, int value = 100) {
    return Synthetic<Img>(side, side, [=](int x, int y) { return x >= lo && x <= hi && y >= lo && y <= hi ? value : 0; });
}

// True where src differs from one of its four neighbours: the two-pixel band along an outline.
template <class Img>
bool OnOutline(const Img& src, int x, int y) {
    const auto v = src.PixelAt(x, y);
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const int nx = x + dx, ny = y + dy;
        // Neighbours beyond the image are skipped, so the image border alone does not count as an
        // outline.
        if (nx >= 0 && ny >= 0 && nx < src.GetWidth() && ny < src.GetHeight() && src.PixelAt(nx, ny) != v) return true;
    }
    return false;
}
}  // namespace

// Canny refuses unsigned pixels, so the typed tests run on the signed integer images.
template <class Img>
class CannyTyped : public ::testing::Test {};
using CannySignedClasses = ::testing::Types<Int8Image, Int16Image, Int32Image>;
TYPED_TEST_SUITE(CannyTyped, CannySignedClasses);

// Unsmoothed, the square's edges lie exactly on its outline: every edge pixel is on the band
// either side of it, and the middle of every side is found.
TYPED_TEST(CannyTyped, SquareEdgesLieOnItsOutline) {
    using T = typename TypeParam::PixelType;
    // Sobel weighs the three pixels of a side by 1, 2 and 1, so a step of 25 gives 100, above the
    // high threshold 90. At the corners it gives sqrt(75^2 + 75^2), about 106, which still fits an
    // Int8Image.
    const TypeParam src = CannySquare<TypeParam>(14, 4, 9, 25);
    TypeParam dest;
    Canny(src, dest, 0.0, T(40), T(90), Connected::EightConnected);
    ASSERT_EQ(dest.GetHeight(), 14);
    ASSERT_EQ(dest.GetWidth(), 14);
    int found = 0;
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 14; ++x) {
            const T v = dest.PixelAt(x, y);
            ASSERT_TRUE(v == T(0) || v == T(1));
            if (v == T(1)) {
                ++found;
                EXPECT_TRUE(OnOutline(src, x, y)) << x << "," << y;
            }
        }
    // The pixels on both sides of a step have the same magnitude, so either may survive the
    // suppression. The range 5..8 leaves out the corners, where the direction turns.
    for (int k = 5; k <= 8; ++k) {
        EXPECT_TRUE(dest.PixelAt(3, k) || dest.PixelAt(4, k)) << "left " << k;
        EXPECT_TRUE(dest.PixelAt(9, k) || dest.PixelAt(10, k)) << "right " << k;
        EXPECT_TRUE(dest.PixelAt(k, 3) || dest.PixelAt(k, 4)) << "top " << k;
        EXPECT_TRUE(dest.PixelAt(k, 9) || dest.PixelAt(k, 10)) << "bottom " << k;
    }
    EXPECT_GE(found, 16);
    // A high threshold above every magnitude keeps nothing.
    Canny(src, dest, 0.0, T(40), T(120), Connected::EightConnected);
    for (std::int64_t i = 0; i < dest.NrPixels(); ++i) ASSERT_EQ(dest.GetFirstPixelPtr()[i], T(0));
}

TYPED_TEST(CannyTyped, FlatOrThinSourcesGiveNoEdges) {
    using T = typename TypeParam::PixelType;
    // A flat image has no gradient. The second image does have a step, but its 2 rows leave no
    // room for a 3 x 3 mask; dest must still get the size of src.
    for (const TypeParam& src : {Synthetic<TypeParam>(6, 6, [](int, int) { return 9; }),
                                 Synthetic<TypeParam>(2, 9, [](int x, int) { return x > 4 ? 50 : 0; })}) {
        TypeParam dest;
        Canny(src, dest, 1.0, T(1), T(1), Connected::EightConnected);
        ASSERT_EQ(dest.NrPixels(), src.NrPixels());
        for (std::int64_t i = 0; i < dest.NrPixels(); ++i) ASSERT_EQ(dest.GetFirstPixelPtr()[i], T(0));
    }
}

TYPED_TEST(CannyTyped, DestMayBeTheSourceAndThreadsAgree) {
    using T = typename TypeParam::PixelType;
    const TypeParam square = CannySquare<TypeParam>(40, 10, 29, 60);
    TypeParam once[2];
    for (int parallel : {0, 1}) {
        korv_test::ParallelMode mode(parallel != 0);
        Canny(square, once[parallel], 1.5, T(10), T(30), Connected::FourConnected);
    }
    EXPECT_TRUE(korv_edges_test::SameImage(once[0], once[1]));
    TypeParam inPlace(square);
    // Source and destination are one object here; writing results over pixels that are still to be
    // read would make the outcome differ from once[0].
    Canny(inPlace, inPlace, 1.5, T(10), T(30), Connected::FourConnected);
    EXPECT_TRUE(korv_edges_test::SameImage(inPlace, once[0]));
}

TEST(CannyTest, Refusals) {
    const ByteImage byte(5, 5), emptyByte;
    ByteImage byteDest(1, 1);
    // The image is both empty and unsigned, and the missing pixels are reported first.
    EXPECT_EQ(ErrorOf([&] { Canny(emptyByte, byteDest, 1.0, (unsigned char)1, (unsigned char)2, Connected::EightConnected); }),
              "[Canny] src is not initialised");
    EXPECT_EQ(ErrorOf([&] { Canny(byte, byteDest, 1.0, (unsigned char)1, (unsigned char)2, Connected::EightConnected); }),
              "[Canny] operator does not work for images with unsigned pixels");
    // The 1 x 1 size shows that the refusal came before dest was resized.
    EXPECT_EQ(byteDest.GetWidth(), 1);
    const Int16Image src(5, 5);
    Int16Image dest(1, 1);
    for (double sigma : {-0.5, 1000.5})
        EXPECT_EQ(ErrorOf([&] { Canny(src, dest, sigma, short(1), short(2), Connected::EightConnected); }),
                  "[GaussianFilter] insane value for sigma");
    EXPECT_EQ(dest.GetWidth(), 1);
}

// Canny skips the directions its low threshold makes irrelevant: the result must be that of
// the steps run one after another, for thresholds of either order and at the ends of the type.
TYPED_TEST(CannyTyped, EqualsItsStepsForEveryThresholdPair) {
    using T = typename TypeParam::PixelType;
    constexpr T lo = std::numeric_limits<T>::min(), hi = std::numeric_limits<T>::max();
    // Directions are angles in radians times scale and have to fit the pixel type: pi x 31 is
    // about 97, within 127, and pi x 10000 is about 31415, within 32767.
    constexpr T scale = sizeof(T) == 1 ? T(31) : T(10000);
    const std::pair<T, T> thresholds[] = {{T(1), T(1)},  {T(20), T(60)}, {T(0), T(50)}, {T(-5), T(30)},
                                          {T(60), T(20)}, {T(3), T(-4)},  {lo, hi},      {hi, lo},
                                          {hi, hi},       {lo, lo},       {T(1), hi}};
    for (auto [height, width] : {std::pair{1, 9}, {9, 1}, {3, 3}, {17, 31}, {12, 33}, {40, 65}, {8, 130}}) {
        TypeParam src = korv_edges_test::Noise<TypeParam>(height, width, static_cast<unsigned>(height * width));
        for (auto [low, high] : thresholds)
            for (Connected connected : {Connected::EightConnected, Connected::FourConnected}) {
                TypeParam dest, smoothed(src), mag, dir, expected;
                Canny(src, dest, 0.8, low, high, connected);
                // Filters in place, hence the copy of src. The suppression further down needs the
                // same scale as Sobel to read the directions back.
                GaussianFilter(smoothed, 0.8, 0);
                Sobel(smoothed, mag, dir, GradientBoth, scale, T(0));
                NonMaximumSuppression(mag, expected, dir, scale);
                ThresholdHysteresis(expected, low, high, connected);
                // The unary plus in the message turns a char threshold into an int, so it prints
                // as a number.
                EXPECT_TRUE(korv_edges_test::SameImage(dest, expected))
                    << height << "x" << width << " " << +low << " " << +high;
            }
    }
}
