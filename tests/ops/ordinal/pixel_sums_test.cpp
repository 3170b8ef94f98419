#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "core/image_classes.h"
#include "ops/ordinal/pixel_sums.h"
#include "ops/ordinal/statistics_kernels.h"
#include "parallel/reduction.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/error_text.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

namespace {
template <class Img>
class PixelSumsTest : public ::testing::Test {};

using OrdImageClasses = korv_test::OrdinalImageClasses;
TYPED_TEST_SUITE(PixelSumsTest, OrdImageClasses);

using korv_test::RowCast;

template <class Img>
Img Filled(int h, int w, typename Img::PixelType v) {
    Img img(h, w);
    std::fill(img.GetFirstPixelPtr(), img.GetFirstPixelPtr() + img.NrPixels(), v);
    return img;
}

// The sums as the definition states them: in pixel order, squares formed per pixel type.
template <class T>
double SerialDeviation(const OrdImage<T>& img) {
    double s1 = 0, s2 = 0;
    for (std::int64_t i = 0; i < img.NrPixels(); ++i) {
        const T v = img.GetFirstPixelPtr()[i];
        s1 += static_cast<double>(v);
        if constexpr (std::is_same_v<T, float>) s2 += static_cast<double>(v * v);
        else s2 += static_cast<double>(static_cast<std::int64_t>(v) * static_cast<std::int64_t>(v));
    }
    const double n = static_cast<double>(img.NrPixels());
    return std::sqrt((s2 - s1 * s1 / n) / (n - 1));
}
}  // namespace

TYPED_TEST(PixelSumsTest, EveryOperationNeedsPixels) {
    const TypeParam empty;
    EXPECT_EQ(ErrorOf([&] { SumFloatPixels(empty); }), "[SumFloatPixels] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { StandardDeviation(empty); }), "[StandardDeviation] image is not initialised");
}

// Integer sums are exact, so the result is the definition's at every thread count; one pixel
// has no deviation.
TYPED_TEST(PixelSumsTest, ExactSumsAtEveryThreadCount) {
    using T = typename TypeParam::PixelType;
    EXPECT_EQ(StandardDeviation(RowCast<TypeParam>({5})), 0.0);
    EXPECT_EQ(StandardDeviation(RowCast<TypeParam>({0, 2})), std::sqrt(2.0));
    TypeParam img(211, 307);
    double expectedSum = 0;
    for (std::int64_t i = 0; i < img.NrPixels(); ++i) {
        const T v = static_cast<T>((i * 37) % 101);
        img.GetFirstPixelPtr()[i] = v;
        expectedSum += static_cast<double>(v);
    }
    for (bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        EXPECT_EQ(SumFloatPixels(img), expectedSum) << parallel;
        EXPECT_EQ(StandardDeviation(img), SerialDeviation(img)) << parallel;
    }
}

// 8-bit deviations over every value of the type, each in every place of a vector and of the
// tail (rows of 37 pixels), the extremes of both signs among them.
TEST(PixelSums, EightBitDeviationsOverEveryValue) {
    const auto check = []<class Img>(Img img) {
        using T = typename Img::PixelType;
        for (std::int64_t i = 0; i < img.NrPixels(); ++i)
            img.GetFirstPixelPtr()[i] = static_cast<T>(static_cast<unsigned char>(i * 151 + i / 256));
        for (bool parallel : {false, true}) {
            korv_test::ParallelMode mode(parallel);
            EXPECT_EQ(StandardDeviation(img), SerialDeviation(img)) << sizeof(T) << parallel;
        }
        std::fill(img.GetFirstPixelPtr(), img.GetFirstPixelPtr() + img.NrPixels(), std::numeric_limits<T>::lowest());
        img.GetFirstPixelPtr()[5] = std::numeric_limits<T>::max();
        EXPECT_EQ(StandardDeviation(img), SerialDeviation(img)) << sizeof(T);
    };
    check(Int8Image(301, 37));
    check(ByteImage(301, 37));
}

TEST(PixelSums, TypeLimitsAndWideValues) {
    EXPECT_EQ(SumFloatPixels(RowCast<Int8Image>({-128, -1, 127})), -2.0);
    EXPECT_EQ(SumFloatPixels(Filled<ByteImage>(1000, 1000, 255)), 255000000.0);
    // 8-bit sums run in narrow lanes: the extremes of both signs fill them without a wrap.
    EXPECT_EQ(SumFloatPixels(Filled<Int8Image>(333, 301, -128)), -128.0 * 333 * 301);
    EXPECT_EQ(SumFloatPixels(Filled<Int8Image>(333, 301, 127)), 127.0 * 333 * 301);
    EXPECT_EQ(SumFloatPixels(Filled<ByteImage>(333, 301, 255)), 255.0 * 333 * 301);
    EXPECT_EQ(SumFloatPixels(RowCast<FloatImage>({16777216.0, 1.0, 1.0})), 16777218.0);
    EXPECT_DOUBLE_EQ(StandardDeviation(RowCast<Int32Image>({50000, -50000})), std::sqrt(5.0e9));
    EXPECT_EQ(StandardDeviation(Filled<Int16Image>(2, 2, 1000)), 0.0);
    // Squares of the 32-bit extremes do not wrap.
    EXPECT_DOUBLE_EQ(StandardDeviation(RowCast<Int32Image>({-2147483648.0, 2147483647.0})),
                     std::sqrt((2147483648.0 * 2147483648.0 + 2147483647.0 * 2147483647.0 - 1.0 / 2.0) / 1.0));
    // A float square is rounded to single precision before it is summed.
    const float v = 4097.0f;
    EXPECT_EQ(StandardDeviation(RowCast<FloatImage>({v, 0.0})),
              std::sqrt((static_cast<double>(v * v) - 4097.0 * 4097.0 / 2.0) / 1.0));
    EXPECT_TRUE(std::isinf(SumFloatPixels(RowCast<DoubleImage>({1e308, 1e308}))));
}

// Real sums are merged in a fixed order: the same bits at every thread count and on every run.
TEST(PixelSums, RealSumsAreTheSameAtEveryThreadCount) {
    DoubleImage img(777, 555);
    std::uint64_t state = 77;
    for (std::int64_t i = 0; i < img.NrPixels(); ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        img.GetFirstPixelPtr()[i] = static_cast<double>(state >> 11) * 0x1.0p-40 - 4000.0;
    }
    double sum[2], dev[2];
    for (bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        sum[parallel] = SumFloatPixels(img);
        dev[parallel] = StandardDeviation(img);
        EXPECT_EQ(SumFloatPixels(img), sum[parallel]);
    }
    EXPECT_EQ(sum[0], sum[1]);
    EXPECT_EQ(dev[0], dev[1]);
}

namespace {
// The order real block sums are defined in, written out plainly: blocks of kReductionBlock
// pixels summed into 0 in block order; inside a block, part k of 32 / sizeof(T) parts takes
// every pixel k places after the start of a whole run of them, part 0 then the pixels after the
// last whole run, and the block's sum is +0 + part 0 + part 1 + ... . Every target must add in
// this order: the test runs at every instruction-set level.
template <class T>
std::pair<double, double> PlainRealSums(const std::vector<T>& v) {
    constexpr std::int64_t kParts = 32 / sizeof(T);
    const auto n = static_cast<std::int64_t>(v.size());
    double s1 = 0.0, s2 = 0.0;
    for (std::int64_t begin = 0; begin < n; begin += kReductionBlock) {
        const std::int64_t count = std::min(kReductionBlock, n - begin);
        double parts1[kParts] = {}, parts2[kParts] = {};
        std::int64_t i = 0;
        for (; i + kParts <= count; i += kParts) {
            for (std::int64_t k = 0; k < kParts; ++k) {
                const T x = v[static_cast<std::size_t>(begin + i + k)];
                parts1[k] += static_cast<double>(x);
                parts2[k] += static_cast<double>(static_cast<T>(x * x));
            }
        }
        for (; i < count; ++i) {
            const T x = v[static_cast<std::size_t>(begin + i)];
            parts1[0] += static_cast<double>(x);
            parts2[0] += static_cast<double>(static_cast<T>(x * x));
        }
        double b1 = 0.0, b2 = 0.0;
        for (std::int64_t k = 0; k < kParts; ++k) b1 += parts1[k], b2 += parts2[k];
        s1 += b1;
        s2 += b2;
    }
    return {s1, s2};
}

template <class T>
void ExpectPlainRealSums() {
    // Values of many magnitudes and both signs, so another order of the additions rounds otherwise;
    // two whole blocks and a short one, whose pixels end within a run of the parts.
    std::vector<T> v(static_cast<std::size_t>(2 * kReductionBlock + 1003));
    std::uint64_t state = 1234;
    for (T& x : v) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const double mantissa = static_cast<double>(state >> 40) * 0x1.0p-24 - 0.5;
        x = static_cast<T>(std::ldexp(mantissa, static_cast<int>((state >> 8) % 40) - 10));
    }
    const auto [plain1, plain2] = PlainRealSums(v);
    for (bool parallel : {false, true}) {
        SCOPED_TRACE(parallel ? "parallel" : "serial");
        const auto n = static_cast<std::int64_t>(v.size());
        EXPECT_EQ(detail::PixelSum(v.data(), n, parallel), plain1);
        const auto [s1, s2] = detail::PixelSums(v.data(), n, parallel);
        EXPECT_EQ(s1, plain1);
        EXPECT_EQ(s2, plain2);
    }
    // Fewer pixels than one run of the parts: all of them go to part 0.
    const std::vector<T> few(v.begin(), v.begin() + 3);
    EXPECT_EQ(detail::PixelSum(few.data(), 3, false), PlainRealSums(few).first);
}
}  // namespace

TEST(PixelSums, RealSumsInTheDefinedOrderOnEveryTarget) {
    ExpectPlainRealSums<float>();
    ExpectPlainRealSums<double>();
}
