#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "core/base/random.h"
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
