#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/image_classes.h"
#include "ops/ordinal/point_operations.h"
#include "ops/ordinal/stretch_rule.h"
#include "tests/ops/parallel_mode.h"

using namespace QZ_Korvcore_V3;

namespace {
// Random 16-bit pixels with the extremes and the values around zero mixed in, or pixels drawn
// from [lo, hi] only.
Int16Image StretchInput(std::int32_t height, std::int32_t width, int lo, int hi, unsigned seed) {
    Int16Image img(height, width);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> draw(lo, hi);
    const short edges[] = {-32768, 32767, 0, -1, 1};
    short* p = img.GetFirstPixelPtr();
    for (std::int64_t i = 0; i < img.NrPixels(); ++i) p[i] = static_cast<short>(draw(random));
    if (lo == -32768 && hi == 32767)
        for (std::int64_t i = 0; i < img.NrPixels(); i += 7) p[i] = edges[(i / 7) % 5];
    return img;
}
}  // namespace

// The 16-bit stretch beside the value rule applied pixel by pixel: wide and narrow value
// ranges, bounds in either order and at the ends of the type, widths no multiple of a vector.
TEST(StretchKernel, Int16MatchesTheValueRule) {
    struct Case {
        int lo, hi;     // pixel values drawn from [lo, hi]
        short low, high;
    };
    const Case cases[] = {{-32768, 32767, 0, 255},     {-32768, 32767, -32768, 32767}, {-32768, 32767, 32767, -32768},
                          {-3, 5, -32768, 32767},      {100, 101, 7, -9},              {0, 1000, 0, 1}};
    const std::pair<std::int32_t, std::int32_t> sizes[] = {{1, 2}, {3, 37}, {61, 67}, {517, 519}};
    for (const bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        unsigned seed = 1;
        for (const Case& c : cases) {
            for (const auto& [h, w] : sizes) {
                SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi) + " to " + std::to_string(c.low) +
                             ".." + std::to_string(c.high) + " " + std::to_string(h) + "x" + std::to_string(w) +
                             (parallel ? " all threads" : " one thread"));
                Int16Image img = StretchInput(h, w, c.lo, c.hi, seed++);
                const std::vector<short> before(img.GetFirstPixelPtr(), img.GetFirstPixelPtr() + img.NrPixels());
                const auto [min, max] = std::minmax_element(before.begin(), before.end());
                ContrastStretch(img, c.low, c.high);
                const short* p = img.GetFirstPixelPtr();
                if (*min == *max) {
                    ASSERT_TRUE(std::equal(before.begin(), before.end(), p));
                    continue;
                }
                const auto rule = StretchRule<short>::Of(*min, *max, c.low, c.high);
                std::size_t i = 0;  // the first pixel off the rule, in one assertion
                while (i < before.size() && p[i] == rule(before[i])) ++i;
                ASSERT_EQ(i, before.size()) << "pixel " << i << ": " << p[i] << " for " << rule(before[i]);
            }
        }
    }
}

namespace {

// Every width up to 70 and around 128 in one row, around 128 in one column, and one block.
std::vector<std::pair<std::int32_t, std::int32_t>> StretchShapes() {
    std::vector<std::pair<std::int32_t, std::int32_t>> shapes;
    for (std::int32_t w = 1; w <= 70; ++w) shapes.emplace_back(1, w);
    for (std::int32_t w = 127; w <= 129; ++w) shapes.emplace_back(1, w), shapes.emplace_back(w, 1);
    shapes.emplace_back(61, 67);
    return shapes;
}

// ContrastStretch onto [low, high] of an h x w image of pixels drawn from [lo, hi] (both ends
// present), beside the value rule pixel by pixel.
template <class T>
void ExpectStretchOfDrawnPixels(std::int64_t lo, std::int64_t hi, std::int64_t low, std::int64_t high, std::int32_t h,
                                std::int32_t w, std::mt19937& random, bool parallel) {
    SCOPED_TRACE(std::to_string(lo) + ".." + std::to_string(hi) + " to " + std::to_string(low) + ".." +
                 std::to_string(high) + " " + std::to_string(h) + "x" + std::to_string(w) +
                 (parallel ? " all threads" : " one thread"));
    IntImage<T> img(h, w);
    T* p = img.GetFirstPixelPtr();
    const std::int64_t n = img.NrPixels();
    std::uniform_int_distribution<std::int64_t> draw(lo, hi);
    for (std::int64_t i = 0; i < n; ++i) p[i] = static_cast<T>(draw(random));
    p[0] = static_cast<T>(lo);
    p[n - 1] = static_cast<T>(hi);
    const std::vector<T> before(p, p + n);
    ContrastStretch(img, static_cast<T>(low), static_cast<T>(high));
    const auto [min, max] = std::minmax_element(before.begin(), before.end());
    const auto rule = StretchRule<T>::Of(*min, *max, static_cast<T>(low), static_cast<T>(high));
    const auto expected = [&](std::int64_t i) { return *min == *max ? before[i] : rule(before[i]); };
    std::int64_t i = 0;  // the first pixel off the rule, in one assertion
    while (i < n && p[i] == expected(i)) ++i;
    ASSERT_EQ(i, n) << "pixel " << i << ": " << +p[i] << " for " << +expected(i) << ", value " << +before[i];
}

}  // namespace

// The 16- and 32-bit stretch beside the value rule pixel by pixel, over every width up to 70 and
// around 128 in one row, and in one column: onto spans a whole number of times the image's
// (shift, mirror, widening; integer arithmetic) and onto others (real arithmetic in vector lanes).
TEST(StretchKernel, WideTypesMatchTheValueRuleAtEveryWidth) {
    struct Case {
        std::int64_t lo, hi;  // the image's extremes; its pixels between them
        std::int64_t low, high;
    };
    const Case shortCases[] = {{-30000, 29999, 29999, -30000}, {-32768, 32767, 32767, -32768}, {0, 1000, 5, 1005},
                               {-1000, 999, -2000, 1998},      {-100, 200, 900, 0},            {-3, 5, -8, 16},
                               {-30000, 29999, -20000, 20000}, {-32768, 32767, 0, 255},        {-3, 5, -32768, 32767},
                               {-1000, 999, 999, -1001},       {-1000, 999, 7, 7}};
    const Case intCases[] = {{INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN}, {-1000000, 1000000, -2000000, 2000000},
                             {0, 3, INT32_MIN, INT32_MAX},                 {-5, 7, INT32_MAX, INT32_MIN},
                             {-70000, 70000, 3, -17},                      {-70000, 70000, -9, -9}};
    for (const bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        std::mt19937 random(5);
        for (const auto& [h, w] : StretchShapes()) {
            for (const Case& c : shortCases)
                ExpectStretchOfDrawnPixels<short>(c.lo, c.hi, c.low, c.high, h, w, random, parallel);
            for (const Case& c : intCases)
                ExpectStretchOfDrawnPixels<int>(c.lo, c.hi, c.low, c.high, h, w, random, parallel);
        }
    }
}

// The 8-bit stretch, a table of the image's range looked up in vector lanes, beside the value
// rule applied pixel by pixel: ranges of at most 64 and 128 values and wider ones, wrapping
// through the signed type's zero, bounds in either order and at the ends of the type.
TEST(StretchKernel, BytesMatchTheValueRule) {
    struct Case {
        int lo, hi;  // pixel values drawn from [lo, hi]
        int low, high;
    };
    const Case byteCases[] = {{0, 255, 0, 199}, {10, 73, 255, 0}, {10, 74, 3, 250}, {100, 227, 0, 255}, {5, 133, 1, 2}};
    const Case charCases[] = {{-128, 127, 100, 0}, {-32, 31, -128, 127}, {-100, 27, 127, -128}, {-64, 64, 0, 1}};
    for (const bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        unsigned seed = 11;
        const auto check = [&]<class Img>(const Case& c, Img img) {
            using P = typename Img::PixelType;
            SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi) + " to " + std::to_string(c.low) + ".." +
                         std::to_string(c.high) + (parallel ? " all threads" : " one thread"));
            std::mt19937 random(seed++);
            std::uniform_int_distribution<int> draw(c.lo, c.hi);
            P* p = img.GetFirstPixelPtr();
            for (std::int64_t i = 0; i < img.NrPixels(); ++i) p[i] = static_cast<P>(draw(random));
            p[0] = static_cast<P>(c.lo);
            p[img.NrPixels() - 1] = static_cast<P>(c.hi);
            const std::vector<P> before(p, p + img.NrPixels());
            ContrastStretch(img, static_cast<P>(c.low), static_cast<P>(c.high));
            const auto rule = StretchRule<P>::Of(static_cast<P>(c.lo), static_cast<P>(c.hi), static_cast<P>(c.low),
                                                 static_cast<P>(c.high));
            const P* q = img.GetFirstPixelPtr();
            std::size_t i = 0;  // the first pixel off the rule, in one assertion
            while (i < before.size() && q[i] == rule(before[i])) ++i;
            ASSERT_EQ(i, before.size()) << "pixel " << i << ": " << +q[i] << " for " << +rule(before[i]) << ", value "
                                        << +before[i];
        };
        for (const auto& [h, w] : {std::pair{3, 37}, {61, 67}, {517, 519}}) {
            for (const Case& c : byteCases) check(c, ByteImage(h, w));
            for (const Case& c : charCases) check(c, Int8Image(h, w));
        }
    }
}

// The 8-bit stretch onto a span a whole number of times the image's (shift, mirror, widening,
// reversal, a single value), in arithmetic wrapping in 8 bits, beside the value rule pixel by
// pixel: sums and differences through the type's ends, every width up to 70 and around 128.
TEST(StretchKernel, BytesOntoWholeMultiplesMatchTheValueRule) {
    struct Case {
        int lo, hi;  // the image's extremes; its pixels between them
        int low, high;
    };
    const Case byteCases[] = {{0, 99, 100, 199},   {0, 100, 100, 0}, {200, 255, 255, 200}, {0, 255, 255, 0},
                              {10, 60, 0, 200},    {10, 60, 250, 100}, {3, 9, 77, 77},       {1, 2, 255, 0}};
    const Case charCases[] = {{-128, 127, 127, -128}, {-50, 50, 0, 100},    {-20, 20, 100, -100},
                              {-10, 10, -128, -108},  {-10, 10, 5, 5},      {120, 127, -128, -121}};
    for (const bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        std::mt19937 random(17);
        for (const auto& [h, w] : StretchShapes()) {
            for (const Case& c : byteCases)
                ExpectStretchOfDrawnPixels<unsigned char>(c.lo, c.hi, c.low, c.high, h, w, random, parallel);
            for (const Case& c : charCases)
                ExpectStretchOfDrawnPixels<char>(c.lo, c.hi, c.low, c.high, h, w, random, parallel);
        }
    }
}

namespace {
// The gamma curve of one pixel, written out: the value's place in [min, max] to the power gamma,
// put back onto the range, truncated to 32 bits and kept in T's low bits.
template <class T>
T GammaOfPixel(T v, T min, T max, double gamma) {
    const double span = static_cast<double>(std::int64_t{max} - min);
    const double y = std::pow(static_cast<double>(std::int64_t{v} - min) / span, gamma) * span + double(min);
    const std::int32_t t = y >= -2147483648.0 && y < 2147483648.0 ? static_cast<std::int32_t>(y) : INT32_MIN;
    return static_cast<T>(t);
}

template <class Img>
void ExpectGammaOfEveryPixel(const Img& before, double gamma) {
    using T = typename Img::PixelType;
    Img img(before);
    Gamma(img, gamma);
    const T* b = before.GetFirstPixelPtr();
    const auto [min, max] = std::minmax_element(b, b + before.NrPixels());
    const auto expected = [&](std::int64_t i) { return *min == *max ? b[i] : GammaOfPixel(b[i], *min, *max, gamma); };
    const T* p = img.GetFirstPixelPtr();
    std::int64_t i = 0;  // the first pixel off the curve, in one assertion
    while (i < before.NrPixels() && p[i] == expected(i)) ++i;
    ASSERT_EQ(i, before.NrPixels()) << "pixel " << i << ": " << +p[i] << " for " << +expected(i) << ", value " << +b[i];
}
}  // namespace

// Gamma of the 8- and 16-bit images, whose curve is computed once per value of the image's
// range: every byte value, narrow and full 16-bit ranges, images with fewer pixels than their
// range has values, gammas that leave the type (negative: infinite at min), odd sizes.
TEST(StretchKernel, GammaOfSmallTypesMatchesTheCurve) {
    const double gammas[] = {0.25, 2.5, -0.5};
    for (const bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        for (const double gamma : gammas) {
            SCOPED_TRACE(std::to_string(gamma) + (parallel ? " all threads" : " one thread"));
            ByteImage bytes(3, 517);
            Int8Image chars(3, 517);
            for (std::int64_t i = 0; i < bytes.NrPixels(); ++i) {
                bytes.GetFirstPixelPtr()[i] = static_cast<unsigned char>(i * 7);
                chars.GetFirstPixelPtr()[i] = static_cast<char>(i * 5);
            }
            ExpectGammaOfEveryPixel(bytes, gamma);
            ExpectGammaOfEveryPixel(chars, gamma);
            const ByteImage narrow = [] {
                ByteImage b(1, 37);
                for (int x = 0; x < 37; ++x) b.PixelAt(x, 0) = static_cast<unsigned char>(100 + x % 9);
                return b;
            }();
            ExpectGammaOfEveryPixel(narrow, gamma);
            unsigned seed = 3;
            for (const auto& [lo, hi] : {std::pair{-32768, 32767}, {-3, 5}, {1000, 1199}, {-200, 100}})
                for (const auto& [h, w] : {std::pair{1, 2}, {61, 67}, {517, 519}})
                    ExpectGammaOfEveryPixel(StretchInput(h, w, lo, hi, seed++), gamma);
        }
    }
}

// The float stretch beside the value rule: NaN pixels (which set no extreme), denormals and
// both zeros among random values, a falling map, odd widths.
TEST(StretchKernel, FloatMatchesTheValueRule) {
    const float specials[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min(),
                              -std::numeric_limits<float>::denorm_min(), 0.0f, -0.0f, 1e-30f};
    const std::pair<float, float> bounds[] = {{0.0f, 255.0f}, {1000.0f, -3.5f}, {-1e30f, 1e30f}};
    for (const bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        std::mt19937 random(9);
        std::uniform_real_distribution<float> draw(-1000.0f, 1000.0f);
        for (const auto& [h, w] : {std::pair{1, 3}, {7, 37}, {301, 517}}) {
            FloatImage img(h, w);
            float* p = img.GetFirstPixelPtr();
            for (std::int64_t i = 0; i < img.NrPixels(); ++i) p[i] = i % 5 == 1 ? specials[(i / 5) % 6] : draw(random);
            float min = std::numeric_limits<float>::max(), max = std::numeric_limits<float>::lowest();
            for (std::int64_t i = 0; i < img.NrPixels(); ++i)
                if (!std::isnan(p[i])) min = std::min(min, p[i]), max = std::max(max, p[i]);
            for (const auto& [low, high] : bounds) {
                SCOPED_TRACE(std::to_string(h) + "x" + std::to_string(w) + " to " + std::to_string(low) + ".." +
                             std::to_string(high) + (parallel ? " all threads" : " one thread"));
                FloatImage out(img);
                ContrastStretch(out, low, high);
                const auto rule = StretchRule<float>::Of(min, max, low, high);
                for (std::int64_t i = 0; i < img.NrPixels(); ++i) {
                    const float expected = rule(p[i]), got = out.GetFirstPixelPtr()[i];
                    if (std::isnan(expected)) ASSERT_TRUE(std::isnan(got)) << "pixel " << i;
                    else ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << "pixel " << i << " " << got << " " << expected;
                }
            }
        }
    }
}

// The float stretch onto a span as wide as the image's (scale 1 or -1, which float lanes
// compute) and onto another beside the value rule bit for bit: NaNs, both zeros as pixels and
// as bounds, denormals, every width up to 70 and around 128 in one row, and in one column.
TEST(StretchKernel, FloatShiftAndMirrorMatchTheValueRule) {
    const float specials[] = {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
                              0.0f, -0.0f, 1e-30f, std::numeric_limits<float>::min() / 3};
    const std::pair<float, float> bounds[] = {{-1000.0f, 1000.0f}, {1000.0f, -1000.0f}, {-0.0f, 2000.0f},
                                              {0.0f, -2000.0f},     {-0.0f, -2000.0f},   {1e-40f, 2000.0f},
                                              {0.0f, 1.0f}};
    std::vector<std::pair<std::int32_t, std::int32_t>> shapes;
    for (std::int32_t w = 1; w <= 70; ++w) shapes.emplace_back(1, w);
    for (std::int32_t w = 127; w <= 129; ++w) shapes.emplace_back(1, w), shapes.emplace_back(w, 1);
    for (const bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        std::mt19937 random(13);
        std::uniform_real_distribution<float> draw(-1000.0f, 1000.0f);
        for (const auto& [h, w] : shapes) {
            FloatImage img(h, w);
            float* p = img.GetFirstPixelPtr();
            const std::int64_t n = img.NrPixels();
            for (std::int64_t i = 0; i < n; ++i) p[i] = i % 3 == 1 ? specials[(i / 3) % 8] : draw(random);
            p[0] = -1000.0f;
            p[n - 1] = 1000.0f;
            for (const auto& [low, high] : bounds) {
                SCOPED_TRACE(std::to_string(h) + "x" + std::to_string(w) + " to " + std::to_string(low) + ".." +
                             std::to_string(high) + (parallel ? " all threads" : " one thread"));
                FloatImage out(img);
                ContrastStretch(out, low, high);
                for (std::int64_t i = 0; i < n; ++i) {
                    const float expected = n == 1 ? p[i] : StretchRule<float>::Of(-1000.0f, 1000.0f, low, high)(p[i]);
                    const float got = out.GetFirstPixelPtr()[i];
                    ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << "pixel " << i << " " << got << " " << expected;
                }
            }
        }
    }
}
