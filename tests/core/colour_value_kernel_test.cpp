// += and -= of one value on colour images against a plain per-pixel reference: every 16-bit hue
// against values at each threshold of its remainder by 32767, and every colour type over image
// shapes that end in and out of the vector runs (widths 1-70, 127-129, one row, one column), with
// values that saturate or wrap at both ends, serial and on all threads.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/image_classes.h"
#include "core/image_operators.h"
#include "tests/core/colour_channel_rule.h"
#include "tests/ops/parallel_mode.h"

using namespace QZ_Korvcore_V3;

namespace {

template <class P>
P ReferencePixel(bool plus, const P& x, const P& v) {
    constexpr bool kHsv = std::is_same_v<typename P::ColorModel, HSVModel>;
    auto exact = [plus](int a, int b) { return plus ? a + b : a - b; };
    P r = x;  // the fourth byte of an 888 pixel is the target's
    r.first = korv_test::KeptChannel<P>(exact(x.first, v.first), kHsv);
    r.second = korv_test::KeptChannel<P>(exact(x.second, v.second), false);
    r.third = korv_test::KeptChannel<P>(exact(x.third, v.third), false);
    return r;
}

// target op= v on a copy of `pixels` laid out as height x width, serial and on all threads; the
// first differing pixel is reported.
template <class Img>
void CheckValue(const std::vector<typename Img::PixelType>& pixels, std::int32_t height, std::int32_t width,
                const typename Img::PixelType& v) {
    using P = typename Img::PixelType;
    for (bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        for (bool plus : {true, false}) {
            Img img(height, width);
            std::memcpy(img.GetFirstPixelPtr(), pixels.data(), pixels.size() * sizeof(P));
            if (plus) img += v;
            else img -= v;
            for (std::size_t i = 0; i < pixels.size(); ++i) {
                const P expected = ReferencePixel(plus, pixels[i], v);
                const P got = img.GetFirstPixelPtr()[i];
                if (std::memcmp(&got, &expected, sizeof(P)) != 0) {
                    ADD_FAILURE() << (plus ? "+= " : "-= ") << ::testing::PrintToString(v) << ", " << height << "x"
                                  << width << (parallel ? " parallel" : " serial") << ", pixel " << i << ": "
                                  << ::testing::PrintToString(got) << " for " << ::testing::PrintToString(expected);
                    return;
                }
            }
        }
    }
}

// Hue values next to each place where x + c or x - c crosses a multiple of 32767 for some x.
TEST(HueValueKernelTest, EveryHueAgainstValuesAtTheThresholds) {
    using P = HSV161616Pixel;
    std::vector<P> pixels;
    for (int k = 0; k < 65536; ++k) {
        const int x = k - 32768;
        pixels.emplace_back(static_cast<std::int16_t>(x), static_cast<std::int16_t>((k * 7 + 3) % 65536 - 32768),
                            static_cast<std::int16_t>(-1 - x));
    }
    const int hues[] = {-32768, -32767, -32766, -32765, -16384, -3, -2, -1, 0, 1, 2, 3, 16383, 32765, 32766, 32767};
    for (const int hue : hues)
        CheckValue<HSV161616Image>(pixels, 256, 256, P(static_cast<std::int16_t>(hue), static_cast<std::int16_t>(hue),
                                                       static_cast<std::int16_t>(-hue - 1)));
}

template <class Img>
class ColourValueKernelTest : public ::testing::Test {};
using ColourImageClasses =
    ::testing::Types<RGB888Image, HSV888Image, YUV888Image, RGB161616Image, HSV161616Image, YUV161616Image>;
TYPED_TEST_SUITE(ColourValueKernelTest, ColourImageClasses);

TYPED_TEST(ColourValueKernelTest, ShapesAroundTheRunsAndValuesAtBothEnds) {
    using P = typename TypeParam::PixelType;
    using C = typename P::Channel;
    constexpr int kLow = std::numeric_limits<C>::min(), kHigh = std::numeric_limits<C>::max();
    auto pixel = [](int first, int second, int third) {
        return P(static_cast<C>(first), static_cast<C>(second), static_cast<C>(third));
    };
    std::mt19937 gen(23);
    std::uniform_int_distribution<int> any(kLow, kHigh);
    const int edges[] = {kLow, kLow + 1, 0, 1, kHigh - 1, kHigh};
    auto channel = [&] { return gen() % 4 == 0 ? edges[gen() % 6] : any(gen); };
    const std::vector<P> values = {pixel(kHigh, kHigh, kHigh), pixel(kLow, kLow, kLow), pixel(kHigh, kLow, 1),
                                   pixel(kLow + 1, kHigh - 1, kHigh), pixel(any(gen), any(gen), any(gen))};

    std::vector<int> sides;
    for (int w = 1; w <= 70; ++w) sides.push_back(w);
    for (int w = 127; w <= 129; ++w) sides.push_back(w);
    for (const int side : sides) {
        for (const auto& [height, width] : {std::pair{1, side}, std::pair{side, 1}, std::pair{3, side}}) {
            std::vector<P> pixels;
            for (int i = 0; i < height * width; ++i) {
                P p = pixel(channel(), channel(), channel());
                if constexpr (sizeof(C) == 1) p.pad = static_cast<std::uint8_t>(gen());
                pixels.push_back(p);
            }
            for (const P& v : values) CheckValue<TypeParam>(pixels, height, width, v);
            if (::testing::Test::HasFailure()) return;
        }
    }
}

}  // namespace
