// The LUT contrast operations against their rule applied pixel by pixel: every value of the
// 8-bit types, random 16-bit rows with the type's edges (short rows go pixel by pixel, long
// ones through the whole-type table), odd widths, on one thread and on all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/numeric_cast.h"
#include "ops/integer/lut_contrast.h"
#include "tests/ops/parallel_mode.h"

using namespace QZ_Korvcore_V3;

namespace {

// The rule of one operation: the new value of v given the image's extremes and pixel count, and
// the count of pixels at or below v.
template <class T>
using ContrastRule = std::function<T(std::int64_t v, std::int64_t min, std::int64_t max, std::int64_t atOrBelow,
                                     std::int64_t n)>;

template <class T>
struct ContrastCase {
    std::string name;
    std::function<void(IntImage<T>&)> run;
    ContrastRule<T> rule;
};

template <class T>
std::vector<ContrastCase<T>> ContrastCases() {
    return {
        {"ContrastStretchLUT", [](IntImage<T>& i) { ContrastStretchLUT(i, T(3), T(90)); },
         [](std::int64_t v, std::int64_t min, std::int64_t max, std::int64_t, std::int64_t) {
             const double s = static_cast<double>(90 - 3) / static_cast<double>(max - min);
             return CastToInt<T>((static_cast<double>(v - min) * s + 0.5) + 3.0);
         }},
        {"ContrastStretchLUT falling", [](IntImage<T>& i) { ContrastStretchLUT(i, T(100), T(-7)); },
         [](std::int64_t v, std::int64_t min, std::int64_t max, std::int64_t, std::int64_t) {
             const std::int64_t low = T(100), high = T(-7);  // a byte's -7 is 249
             const double s = static_cast<double>(high - low) / static_cast<double>(max - min);
             return CastToInt<T>((static_cast<double>(v - min) * s + 0.5) + static_cast<double>(low));
         }},
        {"GammaLUT", [](IntImage<T>& i) { GammaLUT(i, 0.45); },
         [](std::int64_t v, std::int64_t min, std::int64_t max, std::int64_t, std::int64_t) {
             const double range = static_cast<double>(max - min);
             const double curved = std::pow(static_cast<double>(v - min) / range, 0.45);
             return CastToInt<T>((curved * range + static_cast<double>(min)) + 0.5);
         }},
        {"InvertLUT", [](IntImage<T>& i) { InvertLUT(i); },
         [](std::int64_t v, std::int64_t min, std::int64_t max, std::int64_t, std::int64_t) {
             return static_cast<T>(min + max - v);
         }},
        {"HistogramEqualize", [](IntImage<T>& i) { HistogramEqualize(i); },
         [](std::int64_t, std::int64_t min, std::int64_t max, std::int64_t atOrBelow, std::int64_t n) {
             const double s = (static_cast<double>(max) - static_cast<double>(min)) / static_cast<double>(n);
             return CastToInt<T>(s * static_cast<double>(atOrBelow) + static_cast<double>(min));
         }},
    };
}

template <class T>
void CheckContrast(const std::vector<T>& values, std::int32_t width) {
    ASSERT_EQ(values.size() % static_cast<std::size_t>(width), 0u);
    const auto height = static_cast<std::int32_t>(values.size() / static_cast<std::size_t>(width));
    const std::int64_t min = *std::min_element(values.begin(), values.end());
    const std::int64_t max = *std::max_element(values.begin(), values.end());
    std::vector<T> sorted(values);
    std::sort(sorted.begin(), sorted.end());
    for (const ContrastCase<T>& c : ContrastCases<T>()) {
        std::vector<T> want(values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            const std::int64_t v = values[i];
            const auto atOrBelow = std::upper_bound(sorted.begin(), sorted.end(), values[i]) - sorted.begin();
            want[i] = c.rule(v, min, max, atOrBelow, static_cast<std::int64_t>(values.size()));
        }
        for (bool parallel : {false, true}) {
            korv_test::ParallelMode mode(parallel);
            IntImage<T> img(height, width);
            std::memcpy(img.GetFirstPixelPtr(), values.data(), values.size() * sizeof(T));
            c.run(img);
            const T* got = img.GetFirstPixelPtr();
            const auto wrong = std::mismatch(want.begin(), want.end(), got).first;
            EXPECT_TRUE(wrong == want.end())
                << c.name << (parallel ? " on all threads" : " on one") << ", pixel " << (wrong - want.begin())
                << " of value " << +values[static_cast<std::size_t>(wrong - want.begin())];
        }
    }
}

template <class T>
void CheckEveryByteValue() {
    std::vector<T> v;
    for (int k = 0; k < 3; ++k)
        for (int x = std::numeric_limits<T>::min(); x <= std::numeric_limits<T>::max(); ++x)
            v.push_back(static_cast<T>(x));
    std::shuffle(v.begin(), v.end(), std::mt19937(12));
    CheckContrast(v, 3 * 256);
    CheckContrast(std::vector<T>(v.begin(), v.begin() + 7 * 37), 37);  // part of the range, odd width
    CheckContrast(std::vector<T>{T(5), T(9)}, 1);
}

TEST(LUTContrastKernel, EveryByteValue) {
    CheckEveryByteValue<unsigned char>();
    CheckEveryByteValue<char>();
}

TEST(LUTContrastKernel, Int16RowsShortAndLong) {
    std::mt19937 gen(13);
    std::uniform_int_distribution<int> any(-32768, 32767), near(-500, 4000);
    for (const std::size_t n : {std::size_t{999}, std::size_t{4 * 65536 + 3}}) {
        std::vector<short> wide(n), narrow(n);
        for (short& x : wide) x = static_cast<short>(any(gen));
        for (short& x : narrow) x = static_cast<short>(near(gen));
        wide[n / 3] = std::numeric_limits<short>::min();
        wide[n - 1] = std::numeric_limits<short>::max();
        CheckContrast(wide, n == 999 ? 37 : 1);
        CheckContrast(narrow, n == 999 ? 27 : 1);
    }
}

// Stretches onto a span a whole number of times the image's own (shifts, mirrors, widenings and
// constants) map the pixels without a table: the ones whose ramp value is negative go up by
// one, and those that cross zero, or land on zero, show where that run of pixels starts.
template <class T>
struct WholeTimesCase {
    std::int64_t min, max, low, high;
};

template <class T>
void CheckWholeTimes(const std::vector<WholeTimesCase<T>>& cases) {
    for (const WholeTimesCase<T>& c : cases) {
        // Every value of the range three times, shuffled, in rows of an odd width with a tail.
        std::vector<T> values;
        for (int k = 0; k < 3; ++k)
            for (std::int64_t v = c.min; v <= c.max; ++v) values.push_back(static_cast<T>(v));
        std::shuffle(values.begin(), values.end(), std::mt19937(static_cast<unsigned>(c.low - c.high)));
        while (values.size() % 37 != 0) values.push_back(static_cast<T>(c.max));
        const double s = static_cast<double>(c.high - c.low) / static_cast<double>(c.max - c.min);
        std::vector<T> want(values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            want[i] = CastToInt<T>((static_cast<double>(values[i] - c.min) * s + 0.5) + static_cast<double>(c.low));
        for (bool parallel : {false, true}) {
            korv_test::ParallelMode mode(parallel);
            IntImage<T> img(static_cast<std::int32_t>(values.size() / 37), 37);
            std::memcpy(img.GetFirstPixelPtr(), values.data(), values.size() * sizeof(T));
            ContrastStretchLUT(img, static_cast<T>(c.low), static_cast<T>(c.high));
            const T* got = img.GetFirstPixelPtr();
            const auto wrong = std::mismatch(want.begin(), want.end(), got).first;
            EXPECT_TRUE(wrong == want.end())
                << "range " << c.min << ".." << c.max << " onto " << c.low << ".." << c.high
                << (parallel ? " on all threads" : " on one") << ": value "
                << +values[static_cast<std::size_t>(wrong - want.begin())] << " gave "
                << +got[wrong - want.begin()] << ", not " << +*wrong;
        }
    }
}

TEST(LUTContrastKernel, WholeTimesTheImageSpan) {
    CheckWholeTimes<unsigned char>({
        {20, 219, 20, 219},   // onto itself: unchanged
        {20, 219, 0, 199},    // a shift
        {20, 219, 219, 20},   // a mirror
        {100, 150, 0, 250},   // five times
        {100, 150, 200, 50},  // three times, falling
        {100, 150, 77, 77},   // a constant
        {0, 255, 0, 255},
    });
    CheckWholeTimes<char>({
        {-30, 20, -30, 20},    // onto itself, but the negative values move up by one
        {0, 20, 0, 20},        // onto itself without negatives: unchanged
        {-30, 20, -50, 0},     // a shift ending on zero
        {-30, 20, 0, -50},     // a mirror starting on zero
        {-30, 20, 7, -43},     // a mirror crossing zero
        {-30, 20, -128, 22},   // three times, crossing zero
        {-30, 20, 100, -100},  // four times, falling across zero
        {-30, 20, -7, -7},     // a negative constant
        {-30, 20, 5, 5},
        {-128, 127, 127, -128},
        {-1, 0, -128, 127},  // 255 times: the multiplier wraps in 8 bits
    });
    CheckWholeTimes<short>({
        {-1000, 3000, -1000, 3000},
        {-1000, 3000, -32000, 32000},   // sixteen times
        {-1000, 3000, -20000, -16000},  // a shift below zero
        {-1000, 3000, 12000, -20000},   // eight times, falling across zero
        {-1000, 3000, -1, -4001},
        {-1000, 3000, -300, -300},
        {0, 1, -32768, 32767},  // 65535 times
        {5, 6, 32767, -32768},
    });
}

}  // namespace
