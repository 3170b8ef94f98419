#pragma once
// The six colour pixel classes. In memory the third channel of the text form comes first
// (B, G, R for RGB); the 8-bit classes carry a fourth byte that is no channel.

#include <cstdint>

namespace QZ_Korvcore_V3 {

struct RGBModel {};
struct HSVModel {};
struct YUVModel {};

template <class Model>
struct Color888 {
    using Channel = std::uint8_t;
    using ColorModel = Model;
    Channel third = 0, second = 0, first = 0;
    std::uint8_t pad = 0;

    constexpr Color888() = default;
    constexpr Color888(Channel c1, Channel c2, Channel c3) : third(c3), second(c2), first(c1) {}
    friend constexpr bool operator==(const Color888& a, const Color888& b) {
        return a.first == b.first && a.second == b.second && a.third == b.third;
    }
};

template <class Model>
struct Color161616 {
    using Channel = std::int16_t;
    using ColorModel = Model;
    Channel third = 0, second = 0, first = 0;

    constexpr Color161616() = default;
    constexpr Color161616(Channel c1, Channel c2, Channel c3) : third(c3), second(c2), first(c1) {}
    friend constexpr bool operator==(const Color161616& a, const Color161616& b) {
        return a.first == b.first && a.second == b.second && a.third == b.third;
    }
};

using RGB888Pixel = Color888<RGBModel>;
using HSV888Pixel = Color888<HSVModel>;
using YUV888Pixel = Color888<YUVModel>;
using RGB161616Pixel = Color161616<RGBModel>;
using HSV161616Pixel = Color161616<HSVModel>;
using YUV161616Pixel = Color161616<YUVModel>;

static_assert(sizeof(RGB888Pixel) == 4 && sizeof(RGB161616Pixel) == 6);

}  // namespace QZ_Korvcore_V3
