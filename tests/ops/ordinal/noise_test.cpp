#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <type_traits>
#include <vector>

#include "base/random.h"
#include "ops/ordinal/noise.h"
#include "tests/ops/ordinal/ordinal_cases.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/error_text.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
using korv_test::After;
using korv_test::ErrorOf;
using korv_test::kNaN;
using korv_test::PixelOf;
using korv_test::Px;
using korv_test::SameValues;

namespace {
using T = ImageType;
using korv_test::kOrdTypes;

auto NoiseOf(double prop, double low, double high) {
    return [=](auto& img) {
        using P = PixelOf<decltype(img)>;
        Noise(img, prop, Px<P>(low), Px<P>(high));
    };
}

// The generator's numbers after seeding with `seed`, computed here from its recurrence.
std::vector<int> Draws(std::uint32_t seed, int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) {
        seed = seed * 214013u + 2531011u;
        out.push_back(static_cast<int>((seed >> 16) & 0x7fff));
    }
    return out;
}
}  // namespace

TEST(Noise, EveryPixelAtProp100AndNoneBelowZero) {
    QZ_Util::RandomSeed(5);
    EXPECT_TRUE(SameValues(After(T::Byte, {250, 0}, NoiseOf(100, 10, 10)), {4, 10}));  // wraps
    EXPECT_TRUE(SameValues(After(T::Int8, {120}, NoiseOf(150, 10, 10)), {-126}));
    EXPECT_TRUE(SameValues(After(T::Int32, {2147483647}, NoiseOf(100, 1, 1)), {-2147483648.0}));
    for (T type : kOrdTypes) {
        EXPECT_TRUE(SameValues(After(type, {1, 2, 3}, NoiseOf(100, 7, 7)), {8, 9, 10})) << ImageTypeName(type);
        EXPECT_TRUE(SameValues(After(type, {1, 2, 3}, NoiseOf(-0.001, 7, 7)), {1, 2, 3})) << ImageTypeName(type);
    }
}

TEST(Noise, DrawsTheSelectionThenTheAmountInPixelOrder) {
    // Seed 1, prop 50, amounts from 0 to 100: pixel by pixel, a first number decides and only a
    // chosen pixel takes a second one.
    const std::vector<int> r = Draws(1, 40);
    std::vector<double> expected;
    std::size_t next = 0;
    for (int i = 0; i < 12; ++i) {
        const float t = static_cast<float>(r[next++] / 32767.0 * 100.0);
        if (50.0 >= t) expected.push_back(static_cast<int>(static_cast<float>(r[next++] / 32767.0 * 100.0)));
        else expected.push_back(0);
    }
    QZ_Util::RandomSeed(1);
    EXPECT_TRUE(SameValues(After(T::Int16, std::vector<double>(12, 0), NoiseOf(50, 0, 100)), expected));
}

TEST(Noise, IntegerAmountsAreTruncatedTowardZero) {
    QZ_Util::RandomSeed(123);
    const auto noisy = After(T::Int32, std::vector<double>(30000, 0), NoiseOf(100, -5, 5));
    std::map<int, int> counts;
    for (double v : noisy) ++counts[static_cast<int>(v)];
    // Zero collects (-1, 1); every other amount from -4 to 4 a range of width 1; the bounds come
    // only from draws that fall exactly on them.
    for (int a = -4; a <= 4; ++a) EXPECT_GT(counts[a], 2000) << a;
    EXPECT_GT(counts[0], 1.7 * counts[1]);
    EXPECT_LT(counts[0], 2.3 * counts[1]);
    EXPECT_LT(counts[-5] + counts[5], 10);
    EXPECT_TRUE(counts.begin()->first >= -5 && counts.rbegin()->first <= 5);
}

TEST(Noise, RealsAddTheDrawnAmount) {
    QZ_Util::RandomSeed(9);
    EXPECT_TRUE(SameValues(After(T::Float, {0.25, 1e30}, NoiseOf(100, 0.5, 0.5)), {0.75, 1e30f}));
    EXPECT_TRUE(SameValues(After(T::Double, {0.25}, NoiseOf(100, 0.1, 0.1)), {0.25 + static_cast<double>(0.1f)}));
    EXPECT_TRUE(SameValues(After(T::Double, {0.25}, NoiseOf(100, kNaN, 1)), {kNaN}));  // NaN bounds pass the check
}

namespace {
// The rule pixel by pixel over the generator's numbers from `seed`, as a loop drawing one number
// at a time applies it; `used` counts the numbers taken.
template <class P>
std::vector<P> NoisePerPixel(std::vector<P> pixels, double prop, P low, P high, std::uint32_t seed, int& used) {
    used = 0;
    const auto next = [&] {
        ++used;
        seed = seed * 214013u + 2531011u;
        return static_cast<int>((seed >> 16) & 0x7fff);
    };
    const auto value = [](int r, float a, float b) {
        return static_cast<float>(r / 32767.0 * (static_cast<double>(b) - a) + static_cast<double>(a));
    };
    for (P& p : pixels) {
        if (!(prop >= static_cast<double>(value(next(), 0.0f, 100.0f)))) continue;
        const float v = value(next(), static_cast<float>(low), static_cast<float>(high));
        if constexpr (std::is_integral_v<P>) {
            using U = std::make_unsigned_t<P>;
            p = static_cast<P>(static_cast<U>(static_cast<U>(p) + static_cast<U>(static_cast<P>(v))));
        } else {
            p = static_cast<P>(p + static_cast<P>(v));
        }
    }
    return pixels;
}

template <class Img>
void ExpectNoiseAsPerPixel(int width, int height, double prop, double low, double high) {
    using P = typename Img::PixelType;
    Img img(height, width);
    std::vector<P> start;
    for (std::int64_t i = 0; i < img.NrPixels(); ++i) start.push_back(img.GetFirstPixelPtr()[i] = Px<P>(i % 97));
    int used = 0;
    const std::uint32_t seed = 4242;
    const std::vector<P> expected = NoisePerPixel(start, prop, Px<P>(low), Px<P>(high), seed, used);
    QZ_Util::RandomSeed(static_cast<int>(seed));
    Noise(img, prop, Px<P>(low), Px<P>(high));
    const P* got = img.GetFirstPixelPtr();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const bool same = got[i] == expected[i] || (std::isnan(static_cast<double>(got[i])) &&
                                                    std::isnan(static_cast<double>(expected[i])));
        ASSERT_TRUE(same) << "pixel " << i << " of " << width << "x" << height << " prop " << prop;
    }
    // The generator stands right after the numbers the image took.
    std::uint32_t state = seed;
    for (int k = 0; k <= used; ++k) state = state * 214013u + 2531011u;
    EXPECT_EQ(QZ_Util::Random(0, 32767), static_cast<int>((state >> 16) & 0x7fff)) << prop;
}
}  // namespace

TEST(Noise, MatchesThePerPixelRuleOverManyNumbers) {
    // Sizes around the 64-number blocks (1, 63, 64, 65, ...) and props from none to every pixel,
    // at and between the selection values (100 * 1 / 32767 is the second smallest).
    const double props[] = {0.0, 100.0 / 32767.0, 0.5, 10.0, 50.0, 99.99, 100.0, -1.0, kNaN};
    const int widths[] = {1, 63, 64, 65, 127, 1000};
    for (double prop : props) {
        for (int width : widths) {
            ExpectNoiseAsPerPixel<Int16Image>(width, 3, prop, 0, 50);
            ExpectNoiseAsPerPixel<ByteImage>(width, 1, prop, 3, 250);
            ExpectNoiseAsPerPixel<FloatImage>(width, 2, prop, -0.5, 2.25);
        }
    }
    // Images with many chosen pixels look their amounts up, in a table kept for the next call
    // with the same range: calls with another range, and then the first again, of one type.
    ExpectNoiseAsPerPixel<Int16Image>(700, 300, 10.0, -50, 50);
    ExpectNoiseAsPerPixel<Int16Image>(700, 300, 10.0, -50, 51);
    ExpectNoiseAsPerPixel<Int16Image>(700, 300, 10.0, -49, 51);
    ExpectNoiseAsPerPixel<Int16Image>(700, 300, 10.0, -50, 50);
    ExpectNoiseAsPerPixel<Int32Image>(517, 301, 10.0, -1000, 1000);
    ExpectNoiseAsPerPixel<DoubleImage>(301, 257, 30.0, 0.1, 0.2);
    ExpectNoiseAsPerPixel<FloatImage>(301, 257, 30.0, -0.0, 0.2);
    ExpectNoiseAsPerPixel<FloatImage>(301, 257, 30.0, 0.0, 0.2);
    ExpectNoiseAsPerPixel<FloatImage>(301, 257, 30.0, 0.1, 0.2);
}

TEST(Noise, OnAllCoresMatchesThePerPixelRule) {
    // Rounds long enough to be cut into stretches of numbers, each of which must find its first
    // pixel and whether its first number is an amount: props that make long runs of chosen
    // pixels (odd and even) across the cuts, sizes that end a round inside a block of 64.
    korv_test::ParallelMode mode(true);
    const double props[] = {100.0 / 32767.0, 10.0, 50.0, 90.0, 99.99, 100.0};
    for (double prop : props) {
        ExpectNoiseAsPerPixel<Int16Image>(1000, 600, prop, -50, 50);
        ExpectNoiseAsPerPixel<ByteImage>(997, 601, prop, 3, 250);
    }
    ExpectNoiseAsPerPixel<FloatImage>(613, 857, 50.0, -0.5, 2.25);
}

TEST(Noise, SameSeedSameResultAtAnyThreadCount) {
    Int16Image first(200, 300), second(200, 300);
    {
        korv_test::ParallelMode mode(false);
        QZ_Util::RandomSeed(77);
        Noise(first, 10.0, short(0), short(50));
    }
    {
        korv_test::ParallelMode mode(true);
        QZ_Util::RandomSeed(77);
        Noise(second, 10.0, short(0), short(50));
    }
    EXPECT_TRUE(first == second);
    EXPECT_FALSE(first == Int16Image(200, 300));
}

TEST(Noise, Errors) {
    FloatImage empty;
    auto img = korv_test::Row<FloatImage>({1.0f});
    EXPECT_EQ(ErrorOf([&] { Noise(empty, 10.0, 0.0f, 1.0f); }), "[Noise] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { Noise(img, 10.0, 1.0f, 0.0f); }), "[Noise] high < low");
    EXPECT_EQ(img.PixelAt(0, 0), 1.0f);
}
