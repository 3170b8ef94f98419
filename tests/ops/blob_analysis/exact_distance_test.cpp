/*
 * Checks the nearest-zero offsets of VectorDistanceT and the scaled distances of ExactDistanceT
 * against a brute-force search over random images, then against hand-worked values and refusals.
 * The random test runs for each integer pixel type; one brute-force result per image serves the
 * serial and parallel modes and both precisions. ExactDistanceT overwrites its argument with the
 * distances, so a test that still needs the source passes a copy.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "base/numeric_cast.h"
#include "ops/blob_analysis/vector_distance.h"
#include "tests/ops/blob_analysis/blob_test_support.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

namespace {
template <class Img>
class ExactDistanceTest : public ::testing::Test {};
TYPED_TEST_SUITE(ExactDistanceTest, korv_test::IntImageClasses);

// Object pixels with probability `density`; non-zero values other than 1 too, since only zero
// versus non-zero counts.
template <class Img>
Img RandomObjects(std::int32_t h, std::int32_t w, double density, std::uint32_t seed) {
    Img img(h, w);
    std::mt19937 gen(seed);
    std::bernoulli_distribution on(density);
    // Starts at 1 so that the density alone decides which pixels are zero, and ends at 100 so that
    // the values also fit a signed 8-bit pixel.
    std::uniform_int_distribution<int> value(1, 100);
    for (std::int64_t i = 0; i < img.NrPixels(); ++i)
        img.GetFirstPixelPtr()[i] = on(gen) ? static_cast<typename Img::PixelType>(value(gen)) : 0;
    return img;
}

// Offset from a pixel to its nearest zero, zero position minus pixel position; a pixel that is
// itself zero has (0, 0).
struct NearestZero {
    int dx = 0, dy = 0;
};

// Every pixel against every zero pixel. Of equally near zero pixels: within a column the one
// above, between columns the one further right. A source without a zero gives (0, 0).
template <class Img>
std::vector<NearestZero> BruteNearestZeros(const Img& src) {
    const int h = src.GetHeight(), w = src.GetWidth();
    std::vector<NearestZero> out(static_cast<std::size_t>(h) * w);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Negative means that no zero has been seen yet, which no squared distance can be
            // mistaken for.
            long best = -1;
            NearestZero pick;
            // The scan order and the strict comparison below make the tie rule: columns run right
            // to left, rows top down, and the first of equals stays. In the row 0 1 0, the middle
            // pixel meets x = 2 first and keeps (1, 0), as x = 0 is equally far but not nearer.
            for (int zx = w - 1; zx >= 0; --zx)
                for (int zy = 0; zy < h; ++zy) {
                    if (src.PixelAt(zx, zy) != 0) continue;
                    // Squared whole numbers compare exactly, so ties are real ties and not a
                    // matter of rounding.
                    const long d = long{zx - x} * (zx - x) + long{zy - y} * (zy - y);
                    if (best < 0 || d < best) {
                        best = d;
                        pick = {zx - x, zy - y};
                    }
                }
            out[static_cast<std::size_t>(y) * w + x] = pick;
        }
    return out;
}

struct RandomCase {
    std::int32_t h, w;
    double density;
};
// Density 0.0 gives an image of zeros only and 1.0 one without a zero, where every offset and
// distance is expected to be 0.
const RandomCase kRandomCases[] = {
    {1, 1, 0.5}, {1, 13, 0.7}, {11, 1, 0.7},  {5, 5, 0.0},   {6, 7, 1.0},   {9, 14, 0.3},
    {17, 12, 0.8}, {23, 31, 0.95}, {40, 8, 0.97}, {8, 40, 0.97}, {30, 30, 0.995},
};
}  // namespace

TYPED_TEST(ExactDistanceTest, VectorAndExactEqualBruteForce) {
    using T = typename TypeParam::PixelType;
    std::uint32_t seed = 1;
    for (const RandomCase& c : kRandomCases)
        for (int repeat = 0; repeat < 3; ++repeat) {
            const auto src = RandomObjects<TypeParam>(c.h, c.w, c.density, seed++);
            const std::vector<NearestZero> expected = BruteNearestZeros(src);
            for (bool parallel : {false, true}) {
                korv_test::ParallelMode mode(parallel);
                ComplexDoubleImage offsets;
                VectorDistanceT(src, offsets);
                ASSERT_EQ(offsets.GetHeight(), c.h);
                ASSERT_EQ(offsets.GetWidth(), c.w);
                for (int precision : {1, 10}) {
                    // A fresh copy for each precision; otherwise the second pass would measure the
                    // distances written by the first.
                    auto exact = src;
                    ExactDistanceT(exact, precision);
                    for (std::int64_t i = 0; i < src.NrPixels(); ++i) {
                        const NearestZero& e = expected[static_cast<std::size_t>(i)];
                        const std::string where = std::to_string(c.h) + "x" + std::to_string(c.w) + " density " +
                                                  std::to_string(c.density) + " pixel " + std::to_string(i) +
                                                  (parallel ? " parallel" : " serial");
                        ASSERT_EQ(offsets.GetFirstPixelPtr()[i], std::complex<double>(e.dx, e.dy)) << where;
                        // The scaling comes before the cast, so a precision of 10 keeps one
                        // decimal: offset (1, 1) gives 14, not 10.
                        const T want = src.GetFirstPixelPtr()[i] == 0
                                           ? T(0)
                                           : CastToInt<T>(std::sqrt(double(e.dx * e.dx + e.dy * e.dy)) * precision);
                        ASSERT_EQ(exact.GetFirstPixelPtr()[i], want) << where << " precision " << precision;
                    }
                }
            }
        }
}

// A lone zero in a corner: every column but the first lacks a zero pixel, and still every pixel
// finds the corner.
TEST(ExactDistance, AColumnWithoutZeroNeverWins) {
    Int32Image src(60, 60);
    std::fill_n(src.GetFirstPixelPtr(), src.NrPixels(), 1);
    src.PixelAt(0, 0) = 0;
    ComplexFloatImage offsets;
    VectorDistanceT(src, offsets);
    EXPECT_EQ(offsets.PixelAt(59, 59), std::complex<float>(-59, -59));
    EXPECT_EQ(offsets.PixelAt(59, 0), std::complex<float>(-59, 0));
    auto exact = src;
    ExactDistanceT(exact, 1);
    EXPECT_EQ(exact.PixelAt(59, 59), 83);  // 59 * sqrt(2)
}

TEST(ExactDistance, HandComputedValues) {
    auto ring = korv_test::DrawnLabels<ByteImage>({"111", "1.1", "111"});
    ExactDistanceT(ring, 10);
    EXPECT_EQ(std::vector<int>(ring.GetFirstPixelPtr(), ring.GetFirstPixelPtr() + 9),
              (std::vector<int>{14, 10, 14, 10, 0, 10, 14, 10, 14}));
    // Low bits: 280, 290 and 300 in a byte.
    ByteImage row(1, 31);
    // Pixel 0 is left out as the row's only zero, so pixel x lies exactly x away from it.
    std::fill_n(row.GetFirstPixelPtr() + 1, 30, 1);
    ExactDistanceT(row, 10);
    // 28 * 10 = 280, and 280 - 256 = 24.
    EXPECT_EQ(row.PixelAt(28, 0), 24);
    EXPECT_EQ(row.PixelAt(29, 0), 34);
    EXPECT_EQ(row.PixelAt(30, 0), 44);
}

TEST(ExactDistance, Refusals) {
    Int16Image empty;
    auto img = korv_test::DrawnLabels<Int16Image>({"1.", "11"});
    for (int precision : {0, -3}) {
        // This call is wrong in both image and precision; the expected text pins down that
        // precision is checked first.
        EXPECT_EQ(ErrorOf([&] { ExactDistanceT(empty, precision); }), "[ExactDistanceT] precision must be > 0");
        EXPECT_EQ(ErrorOf([&] { ExactDistanceT(img, precision); }), "[ExactDistanceT] precision must be > 0");
    }
    // The refused calls must not have changed the image, which ExactDistanceT otherwise
    // overwrites.
    EXPECT_EQ(img.PixelAt(0, 1), 1);
    EXPECT_EQ(ErrorOf([&] { ExactDistanceT(empty, 1); }), "[ExactDistanceT] src is not initialised");
}
