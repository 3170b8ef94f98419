#pragma once
// The colour-space rules of one pixel (HSV, YUV and the two channel widths), shared by the
// pixel functions and the image loops of color_space_conversion.cpp. Inline, so a loop compiled
// for a target runs them in that target's code.

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "core/image_classes.h"
#include "ops/colour/yuv_rgb_values.h"

namespace QZ_Korvcore_V3::colour_rules {

template <class P>
inline constexpr bool kIs888 = std::is_same_v<typename P::Channel, std::uint8_t>;

// The constants of the HSV rules for one channel width.
template <class P>
struct HsvScale {
    static constexpr bool k888 = kIs888<P>;
    static constexpr float kFullF = k888 ? 255.0f : 32767.0f;
    static constexpr double kFullD = k888 ? 255.0 : 32767.0;
    static constexpr double kGrey = k888 ? 0.001 : 0.00001;          // saturation counted as none
    static constexpr double kFullCircle = k888 ? 359.999 : 359.99999;  // hue counted as 0 degrees

    // A channel as a fraction of the full scale, in single precision.
    static float Fraction(typename P::Channel c) {
        if constexpr (k888) return static_cast<float>(c / 255.0);
        else return c / 32767.0f;
    }
    // A hue channel in degrees, in single precision.
    static float Degrees(typename P::Channel h) {
        if constexpr (k888) return static_cast<float>(h / 255.0 * 360.0);
        else return static_cast<float>(static_cast<double>(h / 32767.0f) * 360.0);
    }
    // A fraction back to a channel: (x * full scale in single, widened) + 0.5, truncated.
    static typename P::Channel ToChannel(float x) {
        return CastToInt<typename P::Channel>(static_cast<double>(x * kFullF) + 0.5);
    }
};

template <class P>
using RgbOf = std::conditional_t<kIs888<P>, RGB888Pixel, RGB161616Pixel>;
template <class P>
using HsvOf = std::conditional_t<kIs888<P>, HSV888Pixel, HSV161616Pixel>;
template <class P>
using YuvOf = std::conditional_t<kIs888<P>, YUV888Pixel, YUV161616Pixel>;

template <class P>
inline RgbOf<P> HsvToRgb(const P& hsv, const char* pixelName) {
    using S = HsvScale<P>;
    float hd = S::Degrees(hsv.first);
    const float s = S::Fraction(hsv.second);
    const float v = S::Fraction(hsv.third);
    if (static_cast<double>(s) <= S::kGrey) return RgbOf<P>(hsv.third, hsv.third, hsv.third);
    if (static_cast<double>(hd) >= S::kFullCircle) hd = 0.0f;

    const float h = hd / 60.0f;
    const int sector = CastToInt<int>(std::floor(h));
    const float f = h - static_cast<float>(sector);
    const float a = v * s;
    const float b = a * f;
    const float p = v - a;
    const float q = v - b;
    const float t = p + b;
    float r, g, bl;
    switch (sector) {
        case 0: r = v, g = t, bl = p; break;
        case 1: r = q, g = v, bl = p; break;
        case 2: r = p, g = v, bl = t; break;
        case 3: r = p, g = q, bl = v; break;
        case 4: r = t, g = p, bl = v; break;
        case 5: r = v, g = p, bl = q; break;
        default: RaiseOrDefer(pixelName, "internal error"); return RgbOf<P>();
    }
    return RgbOf<P>(S::ToChannel(r), S::ToChannel(g), S::ToChannel(bl));
}

template <class P>
inline HsvOf<P> RgbToHsv(const P& rgb) {
    using S = HsvScale<P>;
    using Channel = typename P::Channel;
    const float r = S::Fraction(rgb.first), g = S::Fraction(rgb.second), b = S::Fraction(rgb.third);
    const float max = (r >= g && r >= b) ? r : (g >= r && g >= b) ? g : b;
    const float min = (r <= g && r <= b) ? r : (g <= r && g <= b) ? g : b;
    const Channel value = S::ToChannel(max);
    const Channel saturation = max == 0.0f ? Channel(0) : S::ToChannel((max - min) / max);
    if (static_cast<double>(saturation) <= S::kGrey) return HsvOf<P>(0, saturation, value);

    const float d = max - min;
    float h;
    if (r == max) h = (g - b) / d;
    else if (g == max) h = static_cast<float>(static_cast<double>((b - r) / d) + 2.0);
    else h = static_cast<float>(static_cast<double>((r - g) / d) + 4.0);
    float hd = static_cast<float>(static_cast<double>(h) * 60.0);
    if (hd < 0.0f) hd = static_cast<float>(static_cast<double>(hd) + 360.0);
    if (static_cast<double>(hd) >= S::kFullCircle) hd = 0.0f;
    const auto scaled = static_cast<float>(static_cast<double>(hd) / 360.0 * S::kFullD);
    const Channel hue = CastToInt<Channel>(static_cast<double>(scaled) + 0.5);
    return HsvOf<P>(hue, saturation, value);
}

// The results stored without clamping (low bits).
template <class P>
inline YuvOf<P> RgbToYuv(const P& rgb) {
    using Channel = typename P::Channel;
    const Channels3 yuv = RgbToYuvValues(rgb.first, rgb.second, rgb.third);
    return YuvOf<P>(static_cast<Channel>(yuv.first), static_cast<Channel>(yuv.second), static_cast<Channel>(yuv.third));
}

template <class P>
inline RgbOf<P> YuvToRgb(const P& yuv) {
    using Channel = typename P::Channel;
    const Channels3 rgb = YuvToRgbValues(yuv.first, yuv.second, yuv.third);
    return RgbOf<P>(static_cast<Channel>(rgb.first), static_cast<Channel>(rgb.second), static_cast<Channel>(rgb.third));
}

// An 888 pixel as one little-endian word: third channel in bits 0-7, second in 8-15, first in
// 16-23, the fourth byte (written as 0) in 24-31. Loops over words run in vector lanes.
template <Channels3 (*Rule)(std::int32_t, std::int32_t, std::int32_t)>
[[gnu::always_inline]] inline std::uint32_t WordRule(std::uint32_t w) {
    const Channels3 c = Rule(static_cast<std::int32_t>((w >> 16) & 0xFF), static_cast<std::int32_t>((w >> 8) & 0xFF),
                            static_cast<std::int32_t>(w & 0xFF));
    return (static_cast<std::uint32_t>(c.first) & 0xFF) << 16 | (static_cast<std::uint32_t>(c.second) & 0xFF) << 8 |
           (static_cast<std::uint32_t>(c.third) & 0xFF);
}

// The same numbers in the other width: 161616 to 888 keeps the low 8 bits.
template <class To, class From>
inline To PlainWidth(const From& p) {
    using Channel = typename To::Channel;
    return To(static_cast<Channel>(p.first), static_cast<Channel>(p.second), static_cast<Channel>(p.third));
}

}  // namespace QZ_Korvcore_V3::colour_rules
