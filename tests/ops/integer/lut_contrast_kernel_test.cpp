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

#include "core/base/numeric_cast.h"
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

}  // namespace
