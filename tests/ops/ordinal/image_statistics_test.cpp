/*
 * Tests the functions that reduce an image to one number: mean, count in a range, number of
 * distinct labels, lowest nonzero value and maximum. Typed tests run the common rules over the
 * ordinal image classes, on one thread and in parallel; the plain tests below them fix rounding,
 * NaN and range limits for single types. The last one forces several thread counts to show that
 * the mean of real pixels does not depend on how the work is divided.
 */
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/image_classes.h"
#include "ops/ordinal/image_statistics.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

namespace {
// Empty fixture, needed to instantiate the typed tests for each image class.
template <class Img>
class ImageStatisticsTest : public ::testing::Test {};

using OrdImageClasses = korv_test::OrdinalImageClasses;
TYPED_TEST_SUITE(ImageStatisticsTest, OrdImageClasses);

// A one-row image holding the values.
using korv_test::RowCast;


using korv_test::kNaNf;
}  // namespace

TYPED_TEST(ImageStatisticsTest, SerialAndParallelAgree) {
    using T = typename TypeParam::PixelType;
    TypeParam img(300, 301);
    // The values stay within 0 to 96, so they fit the signed 8-bit type too. 90300 = 930 * 97 +
    // 90, hence 0 to 89 occur 931 times and 90 to 96 occur 930 times.
    for (std::int64_t i = 0; i < img.NrPixels(); ++i) img.GetFirstPixelPtr()[i] = static_cast<T>(i % 97);
    // This pixel held (7 * 301 + 5) % 97 = 75, which lies outside 10 to 20, so the count of 11 *
    // 931 still holds.
    img.PixelAt(5, 7) = 0;
    std::vector<double> results[2];
    for (bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        // The bool serves as the index: 0 for the serial results, 1 for the parallel ones. All are
        // converted to double to fit one vector.
        results[parallel] = {static_cast<double>(AveragePixelT(img)),
                             static_cast<double>(CountPixelTs(img, T(10), T(20))),
                             static_cast<double>(LowestButZeroPixel(img)), static_cast<double>(MaxPixel(img)),
                             static_cast<double>(MaxLabel(img)), static_cast<double>(CountLabels(img, T(1), T(50)))};
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0][1], 11.0 * 931);  // each of 10..20 occurs 931 times in 90300 pixels
    EXPECT_EQ(results[0][2], 1.0);
    EXPECT_EQ(results[0][3], 96.0);
    EXPECT_EQ(results[0][5], 50.0);
}

TYPED_TEST(ImageStatisticsTest, EveryOperationNeedsPixels) {
    using T = typename TypeParam::PixelType;
    TypeParam empty;
    EXPECT_EQ(ErrorOf([&] { AveragePixelT(empty); }), "[AveragePixelT] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { CountPixelTs(empty, T(0), T(1)); }), "[CountPixelTs] image is not initialised");
    // The bounds are reversed as well, so this also fixes that the image is checked before the
    // range.
    EXPECT_EQ(ErrorOf([&] { CountLabels(empty, T(5), T(4)); }), "[CountLabels] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { LowestButZeroPixel(empty); }), "[LowestButZeroPixel] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { MaxPixel(empty); }), "[MaxPixel] image is not initialised");
    // The error of MaxLabel carries the name MaxPixel.
    EXPECT_EQ(ErrorOf([&] { MaxLabel(empty); }), "[MaxPixel] image is not initialised");
}

TYPED_TEST(ImageStatisticsTest, ExtremesOfAllZeroImages) {
    using T = typename TypeParam::PixelType;
    TypeParam zeros(3, 3);
    // With no nonzero pixel the answer is the largest value of T, so a caller cannot tell that
    // from an image which really holds it. The test relies on a new image being filled with 0.
    EXPECT_EQ(LowestButZeroPixel(zeros), std::numeric_limits<T>::max());
    EXPECT_EQ(MaxPixel(zeros), T(0));
    EXPECT_EQ(AveragePixelT(zeros), T(0));
}

TEST(AveragePixelT, TruncatesTowardZeroAndRoundsToFloat) {
    // -5 / 2 is cut to -2, where rounding down would give -3.
    EXPECT_EQ(AveragePixelT(RowCast<Int8Image>({-3, -2})), -2);
    EXPECT_EQ(AveragePixelT(RowCast<ByteImage>({1, 2})), 1);
    // The sum 4294967294 does not fit in 32 bits, so it has to be kept in a wider type for the
    // mean to be right.
    EXPECT_EQ(AveragePixelT(RowCast<Int32Image>({2147483647, 2147483647})), 2147483647);
    EXPECT_EQ(AveragePixelT(RowCast<Int16Image>({-32768, -32767, -32767})), -32767);
    // The float pixels are added as doubles, and the result is rounded to float once, after the
    // division.
    EXPECT_EQ(AveragePixelT(RowCast<FloatImage>({0.1, 0.2, 0.4})),
              static_cast<float>((static_cast<double>(0.1f) + static_cast<double>(0.2f) + static_cast<double>(0.4f)) / 3.0));
    EXPECT_EQ(AveragePixelT(RowCast<DoubleImage>({0.5, 0.25})), 0.375);
}

TEST(CountPixelTs, BoundsAreInclusiveAndNaNCountsNothing) {
    const auto bytes = RowCast<ByteImage>({9, 10, 15, 20, 21});
    EXPECT_EQ(CountPixelTs(bytes, static_cast<unsigned char>(10), static_cast<unsigned char>(20)), 3);
    // Reversed bounds count nothing and raise no error, in contrast to CountLabels.
    EXPECT_EQ(CountPixelTs(bytes, static_cast<unsigned char>(20), static_cast<unsigned char>(10)), 0);
    const auto floats = RowCast<FloatImage>({1.0, kNaNf, 2.0});
    EXPECT_EQ(CountPixelTs(floats, 0.0f, 5.0f), 2);
    EXPECT_EQ(CountPixelTs(floats, kNaNf, 5.0f), 0);
}

TEST(CountLabels, CountsDistinctValuesInTheRange) {
    using UC = unsigned char;
    EXPECT_EQ(CountLabels(RowCast<ByteImage>({0, 3, 3, 7, 9}), UC(1), UC(8)), 2);
    EXPECT_EQ(CountLabels(RowCast<ByteImage>({0, 3, 3, 7, 9}), UC(3), UC(3)), 1);
    EXPECT_EQ(CountLabels(RowCast<ByteImage>({0, 3, 3, 7, 9}), UC(4), UC(4)), 0);
    EXPECT_EQ(ErrorOf([] { CountLabels(RowCast<ByteImage>({1}), UC(5), UC(4)); }), "[CountLabels] low > high");
    // Real pixels are cut to whole labels: 2.2 and 2.7 are both label 2, so with 3 there are two.
    // In the next line -0.5 and 0.5 both become 0.
    EXPECT_EQ(CountLabels(RowCast<FloatImage>({2.2, 2.7, 3.0}), 0.0f, 10.0f), 2);
    EXPECT_EQ(CountLabels(RowCast<FloatImage>({-0.5, 0.5}), -1.0f, 1.0f), 1);
    // These labels lie beyond 32 bits and must still be told apart.
    EXPECT_EQ(CountLabels(RowCast<DoubleImage>({3e9, 3e9 + 1, -3e9}), -1e10, 1e10), 3);
    // A NaN bound gives 0 and not the low > high error.
    EXPECT_EQ(CountLabels(RowCast<FloatImage>({1.0}), kNaNf, 2.0f), 0);
    // The full 32-bit range is counted without a flag per value.
    const int lowest = std::numeric_limits<int>::min(), highest = std::numeric_limits<int>::max();
    EXPECT_EQ(CountLabels(RowCast<Int32Image>({lowest, 0, 0, highest, 5}), lowest, highest), 4);
    // Raising the lower bound by one drops exactly the lowest value, so 4 becomes 3.
    EXPECT_EQ(CountLabels(RowCast<Int32Image>({lowest, 0, 0, highest, 5}), lowest + 1, highest), 3);
}

TEST(LowestButZeroPixel, SkipsZerosAndNaN) {
    EXPECT_EQ(LowestButZeroPixel(RowCast<ByteImage>({0, 0, 5})), 5);
    // Lowest means smallest by value, not nearest to zero, so -7 wins over 3.
    EXPECT_EQ(LowestButZeroPixel(RowCast<Int16Image>({-7, 0, 3})), -7);
    // -0.0 equals 0 and is skipped with it.
    EXPECT_EQ(LowestButZeroPixel(RowCast<FloatImage>({0.0, -0.0, kNaNf, 2.5})), 2.5f);
    EXPECT_EQ(LowestButZeroPixel(RowCast<FloatImage>({0.0})), 3.4028235e38f);
}

TEST(MaxPixel, LargestValue) {
    // With negative pixels alone, a search that started from 0 would wrongly return 0.
    EXPECT_EQ(MaxPixel(RowCast<DoubleImage>({-5.0, -2.0})), -2.0);
    EXPECT_EQ(MaxPixel(RowCast<Int8Image>({-128})), -128);
    // A NaN in first place must not stick as the running maximum, as it would if it were the start
    // value and each comparison with it failed.
    EXPECT_EQ(MaxPixel(RowCast<FloatImage>({kNaNf, 1.0, kNaNf})), 1.0f);
    EXPECT_EQ(MaxLabel(RowCast<Int32Image>({3, 17, 4})), 17);
}

// The mean of real pixels: forced onto every thread count, always bit for bit the serial mean.
TEST(ImageStatisticsDeterminism, RealAverageIsTheSameOnEveryRunAndThreadCount) {
    DoubleImage img(1000, 1000);
    std::uint64_t state = 2024;
    double* pixels = img.GetFirstPixelPtr();
    for (std::int64_t i = 0; i < img.NrPixels(); ++i) {
        // A 64-bit linear congruential step; unsigned arithmetic wraps by definition, so the
        // pixels are the same on each platform.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The upper 53 bits, as many as a double's significand holds, are scaled to 0 up to 1 and
        // then spread over -1000 to 1000. Mixed signs make the rounding depend on the order of the
        // additions.
        pixels[i] = static_cast<double>(state >> 11) * 0x1.0p-53 * 2000.0 - 1000.0;
    }
    double serial = 0.0;
    {
        korv_test::ParallelMode mode(false);
        serial = AveragePixelT(img);
    }
    // The OpenMP thread count is state of the process, so it is saved here and set back after the
    // loop.
    const int savedThreads = omp_get_max_threads();
    korv_test::ParallelMode mode(true);
    for (int threads : {1, 2, 3, 8}) {
        omp_set_num_threads(threads);
        // Repeated because partial sums added in the order the threads finish would differ from
        // run to run, and a single run could match by chance.
        for (int run = 0; run < 50; ++run) {
            const double parallel = AveragePixelT(img);
            ASSERT_EQ(std::memcmp(&parallel, &serial, sizeof serial), 0)
                << threads << " threads, run " << run << ": " << parallel << " vs " << serial;
        }
    }
    omp_set_num_threads(savedThreads);
}
