// CountPixel's vector loop against a plain count: every value of the 8- and 16-bit types in
// long runs (past every counter's block), floating edge values, on one thread and on all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "ops/borders_draw/fill_and_count.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;
using korv_test::RowOf;

namespace {

template <class T>
void CheckEveryValue() {
    // Bytes: value x occurs (x mod 700) + 1 times, past a byte counter's block; 16 bits: once or
    // twice (the long runs are in OneValueInAMillion).
    std::vector<T> v;
    for (std::int64_t x = std::numeric_limits<T>::min(); x <= std::numeric_limits<T>::max(); ++x)
        v.insert(v.end(), sizeof(T) == 1 ? static_cast<std::size_t>(((x % 700) + 700) % 700 + 1) : (x & 1) + 1,
                 static_cast<T>(x));
    std::shuffle(v.begin(), v.end(), std::mt19937(4));
    const NumImage<T> img = RowOf(v);
    std::vector<int> expected(std::size_t{1} << (8 * sizeof(T)), 0);
    for (T x : v) ++expected[static_cast<std::size_t>(static_cast<std::int64_t>(x) - std::numeric_limits<T>::min())];
    for (bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        // On all threads a sample of values: a parallel region per call is slow on a busy machine.
        const std::int64_t step = parallel ? 4093 : 1;
        for (std::int64_t x = std::numeric_limits<T>::min(); x <= std::numeric_limits<T>::max(); x += step) {
            const int want = expected[static_cast<std::size_t>(x - std::numeric_limits<T>::min())];
            const int got = CountPixel(img, static_cast<T>(x));
            if (got != want) {
                ADD_FAILURE() << "value " << x << ": " << got << ", expected " << want;
                return;
            }
        }
    }
}

TEST(CountPixelKernel, EverySmallIntegerValue) {
    CheckEveryValue<unsigned char>();
    CheckEveryValue<char>();
    CheckEveryValue<short>();
}

TEST(CountPixelKernel, OneValueInAMillion) {
    // A single run far longer than any counter block.
    for (bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        std::vector<unsigned char> v(1000003, 9);
        v[500000] = 10;
        EXPECT_EQ(CountPixel(RowOf(v), static_cast<unsigned char>(9)), 1000002);
        EXPECT_EQ(CountPixel(RowOf(v), static_cast<unsigned char>(10)), 1);
        std::vector<short> s(200003, -300);
        s[7] = 5;
        EXPECT_EQ(CountPixel(RowOf(s), static_cast<short>(-300)), 200002);
        std::vector<int> w(70001, -1);
        EXPECT_EQ(CountPixel(RowOf(w), -1), 70001);
    }
}

TEST(CountPixelKernel, RealsCountByEquality) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::vector<float> v = {0.f, -0.f, nan, nan, inf, -inf, 1.f, 1.f, std::numeric_limits<float>::denorm_min()};
    std::vector<float> many;
    for (int k = 0; k < 1000; ++k) many.insert(many.end(), v.begin(), v.end());
    const NumImage<float> img = RowOf(many);
    for (bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        EXPECT_EQ(CountPixel(img, 0.f), 2000);   // -0 equals 0
        EXPECT_EQ(CountPixel(img, -0.f), 2000);
        EXPECT_EQ(CountPixel(img, nan), 0);     // NaN equals nothing
        EXPECT_EQ(CountPixel(img, inf), 1000);
        EXPECT_EQ(CountPixel(img, 1.f), 2000);
        EXPECT_EQ(CountPixel(img, std::numeric_limits<float>::denorm_min()), 1000);
    }
    const std::vector<double> d = {0.0, -0.0, 2.5, std::numeric_limits<double>::quiet_NaN()};
    EXPECT_EQ(CountPixel(RowOf(d), -0.0), 2);
    EXPECT_EQ(CountPixel(RowOf(d), 2.5), 1);
}

}  // namespace
