// InvertLUT writes each block with the sum of the extremes seen so far and puts the blocks that
// guessed short right at the end: against min + max - v pixel by pixel where the extremes turn
// up late, in many steps, at a row's head or tail, in a large image and on all threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ops/integer/lut_contrast.h"
#include "tests/ops/parallel_mode.h"

using namespace QZ_Korvcore_V3;

namespace invert_one_pass_test {

template <class T>
void ExpectMirrored(const std::vector<T>& values, std::int32_t width, const std::string& what) {
    ASSERT_EQ(values.size() % static_cast<std::size_t>(width), 0u) << what;
    const auto height = static_cast<std::int32_t>(values.size() / static_cast<std::size_t>(width));
    const std::int64_t min = *std::min_element(values.begin(), values.end());
    const std::int64_t max = *std::max_element(values.begin(), values.end());
    std::vector<T> want(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) want[i] = static_cast<T>(min + max - values[i]);
    for (bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        IntImage<T> img(height, width);
        std::memcpy(img.GetFirstPixelPtr(), values.data(), values.size() * sizeof(T));
        InvertLUT(img);
        const T* got = img.GetFirstPixelPtr();
        const auto wrong = std::mismatch(want.begin(), want.end(), got).first;
        ASSERT_TRUE(wrong == want.end()) << what << (parallel ? " on all threads" : " on one") << ", pixel "
                                         << (wrong - want.begin()) << " of " << values.size();
    }
}

// Pixels in [low, high] from gen, the type's extremes kept out.
template <class T>
std::vector<T> Inner(std::size_t n, std::mt19937& gen, std::int64_t low, std::int64_t high) {
    std::uniform_int_distribution<std::int64_t> dist(low, high);
    std::vector<T> v(n);
    for (T& x : v) x = static_cast<T>(dist(gen));
    return v;
}

template <class T>
void CheckType() {
    constexpr std::int64_t lowest = std::numeric_limits<T>::lowest(), highest = std::numeric_limits<T>::max();
    const std::int64_t mid = lowest / 2 + highest / 2;
    std::mt19937 gen(41);
    // Blocks hold 16 KB: these counts span several.
    const std::size_t big = (std::size_t{5} << 16) / sizeof(T) + 13;

    struct Case {
        std::string what;
        std::vector<T> values;
        std::int32_t width;
    };
    std::vector<Case> cases;
    // Every row width, a head and a tail around the vectors: extremes in the middle, at the first
    // and at the last pixel.
    for (std::int32_t w = 1; w <= 129; w = w == 70 ? 127 : w + 1) {
        std::vector<T> v = Inner<T>(static_cast<std::size_t>(3 * w), gen, mid - 50, mid + 50);
        cases.push_back({"width " + std::to_string(w), v, w});
        v.front() = static_cast<T>(lowest);
        v.back() = static_cast<T>(highest);
        cases.push_back({"width " + std::to_string(w) + ", the type's ends at the ends", v, w});
    }
    // The whole range in the first block, then narrower ones: no block guesses short.
    {
        std::vector<T> v = Inner<T>(big, gen, mid - 9, mid + 9);
        v[3] = static_cast<T>(lowest), v[4] = static_cast<T>(highest);
        cases.push_back({"type's range first", v, 1});
    }
    // The extremes only in the last block, or only in the last pixel.
    {
        std::vector<T> v = Inner<T>(big, gen, mid - 9, mid + 9);
        v[big - 7] = static_cast<T>(mid - 300 < lowest ? lowest : mid - 300);
        cases.push_back({"minimum late", v, 1});
        v.back() = static_cast<T>(mid + 200 > highest ? highest : mid + 200);
        cases.push_back({"maximum in the last pixel", v, 1});
    }
    // A rising ramp: every block widens the range, every earlier block is put right.
    {
        std::vector<T> v(big);
        for (std::size_t i = 0; i < big; ++i) v[i] = static_cast<T>(lowest + static_cast<std::int64_t>(i * 255 / big));
        cases.push_back({"rising ramp", v, 1});
        std::reverse(v.begin(), v.end());
        cases.push_back({"falling ramp", v, 1});
    }
    // One value: left as it is.
    cases.push_back({"one value", std::vector<T>(big, static_cast<T>(mid + 3)), 1});
    // Past the size that goes through memory in narrower lanes.
    {
        const std::size_t huge = (std::size_t{4} << 20) / sizeof(T) + 64;
        std::vector<T> v = Inner<T>(huge, gen, mid - 1000 < lowest ? lowest + 1 : mid - 1000,
                                    mid + 1000 > highest ? highest - 1 : mid + 1000);
        v[huge / 2] = static_cast<T>(highest);
        cases.push_back({"large image", v, 64});
    }
    for (const Case& c : cases) ExpectMirrored(c.values, c.width, c.what);
}

TEST(InvertLUTOnePass, EveryTypeWhereverTheExtremesTurnUp) {
    CheckType<char>();
    CheckType<unsigned char>();
    CheckType<short>();
    CheckType<int>();
}

}  // namespace invert_one_pass_test
