#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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
                for (std::size_t i = 0; i < before.size(); ++i) ASSERT_EQ(p[i], rule(before[i])) << "pixel " << i;
            }
        }
    }
}
