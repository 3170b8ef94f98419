/*
 * Converts pixels and whole images between RGB, HSV and YUV, and HSV and YUV images between 8-bit
 * and 16-bit channels. The colour rules are templates on the pixel type, so one body serves both
 * widths, with HSV in floating point and YUV in integers. Image functions hand a rule to
 * ConvertPixels or, for 888 RGB and YUV, to ConvertWords, which treats a pixel as one 32-bit word.
 * Both frames check the source, resize the destination and only then fetch pointers and split the
 * pixels into ranges.
 */
#include "ops/color_multichannel/color_space_conversion.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "core/base/numeric_cast.h"
#include "core/base/parallel_loop.h"
#include "parallel/mcp_calib.h"

namespace QZ_Korvcore_V3 {

namespace {

// The common frame: check, resize, one parallel pass from pixel i to pixel i. Errors of the
// pixel rule raised inside the region are rethrown by the loop after the join.
template <class SP, class DP, class PixelRule>
void ConvertPixels(const ColorImage<SP>& src, ColorImage<DP>& dest, const char* name, OpCode code,
                   PixelRule rule) {
    if (!src.IsInitialised()) return RaiseOrDefer(name, "src is not initialised");
    dest.Resize(src.GetHeightWidth());
    if (!dest.IsInitialised()) return;  // allocation failure deferred inside a parallel region
    // The count is narrowed to 32 bits, so an image must hold fewer than 2^31 pixels.
    const auto n = static_cast<std::int32_t>(src.NrPixels());
    const SP* source = src.GetFirstPixelPtr();
    DP* target = dest.GetFirstPixelPtr();
    // Each range writes only target[begin..end), so ranges need no locking among themselves as
    // long as the rule keeps no shared state.
    ParallelRanges(UseParallel(code, n), n, [=](std::int64_t begin, std::int64_t end) {
        // Locals: a store of a byte channel could otherwise change the captured pointers, and
        // the loop would read them again for every pixel.
        const SP* __restrict from = source;
        // The promise of no overlap rests on source and destination being images of different
        // pixel types.
        DP* __restrict to = target;
        for (std::int64_t i = begin; i < end; ++i) to[i] = rule(from[i]);
    });
}

template <class P>
inline constexpr bool kIs888 = std::is_same_v<typename P::Channel, std::uint8_t>;

// The constants of the HSV rules for one channel width.
template <class P>
struct HsvScale {
    static constexpr bool k888 = kIs888<P>;
    static constexpr float kFullF = k888 ? 255.0f : 32767.0f;
    static constexpr double kFullD = k888 ? 255.0 : 32767.0;
    // The smallest nonzero saturation is above this limit in either width: 1/255 is about 0.0039
    // and 1/32767 about 0.00003. So among non-negative saturations just 0 counts as grey.
    static constexpr double kGrey = k888 ? 0.001 : 0.00001;          // saturation counted as none
    // The top hue, 255 or 32767, comes out as 360 degrees and is folded to 0; without that it
    // would give sector 6, which HsvToRgb has no case for.
    static constexpr double kFullCircle = k888 ? 359.999 : 359.99999;  // hue counted as 0 degrees

    // A channel as a fraction of the full scale, in single precision.
    static float Fraction(typename P::Channel c) {
        // The 888 branch divides in double and then narrows, while the 16-bit branch divides in
        // single. Changing either precision can move a later rounding by one step.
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
        // Adding 0.5 before truncation rounds halves up for non-negative x: 0.5 in 888 gives 127.5
        // + 0.5 = 128.
        return CastToInt<typename P::Channel>(static_cast<double>(x * kFullF) + 0.5);
    }
};

// These three aliases pick the result type by channel width, so a rule never changes width on its
// own.
template <class P>
using RgbOf = std::conditional_t<kIs888<P>, RGB888Pixel, RGB161616Pixel>;
template <class P>
using HsvOf = std::conditional_t<kIs888<P>, HSV888Pixel, HSV161616Pixel>;
template <class P>
using YuvOf = std::conditional_t<kIs888<P>, YUV888Pixel, YUV161616Pixel>;

template <class P>
RgbOf<P> HsvToRgb(const P& hsv, const char* pixelName) {
    using S = HsvScale<P>;
    float hd = S::Degrees(hsv.first);
    const float s = S::Fraction(hsv.second);
    const float v = S::Fraction(hsv.third);
    // Without saturation the hue has no effect, so the value is copied unchanged to all three
    // channels, with no trip through floating point.
    if (static_cast<double>(s) <= S::kGrey) return RgbOf<P>(hsv.third, hsv.third, hsv.third);
    if (static_cast<double>(hd) >= S::kFullCircle) hd = 0.0f;

    // The circle is cut into six sectors of 60 degrees, and f is the position inside the sector.
    // Here p = v(1 - s), q = v(1 - sf) and t = v(1 - s(1 - f)). For 888 (43, 255, 255), h is about
    // 1.012, so sector is 1, f is about 0.012, p is 0 and q is about 0.988, which gives RGB (252,
    // 255, 0).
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
        // A negative 16-bit hue with enough saturation gives a negative sector and ends here. The
        // default pixel is what the caller gets if the report does not throw.
        default: RaiseOrDefer(pixelName, "internal error"); return RgbOf<P>();
    }
    return RgbOf<P>(S::ToChannel(r), S::ToChannel(g), S::ToChannel(bl));
}

template <class P>
HsvOf<P> RgbToHsv(const P& rgb) {
    using S = HsvScale<P>;
    using Channel = typename P::Channel;
    const float r = S::Fraction(rgb.first), g = S::Fraction(rgb.second), b = S::Fraction(rgb.third);
    // The >= and <= tests let ties through, so equal channels still select a valid maximum and
    // minimum.
    const float max = (r >= g && r >= b) ? r : (g >= r && g >= b) ? g : b;
    const float min = (r <= g && r <= b) ? r : (g <= r && g <= b) ? g : b;
    const Channel value = S::ToChannel(max);
    // Black has max 0, and the test avoids dividing 0 by 0.
    const Channel saturation = max == 0.0f ? Channel(0) : S::ToChannel((max - min) / max);
    // This compares the stored integer channel, not the fraction. Equal channels give saturation 0
    // and leave here with hue 0, so the divisions by d below never see d = 0.
    if (static_cast<double>(saturation) <= S::kGrey) return HsvOf<P>(0, saturation, value);

    const float d = max - min;
    float h;
    // The hue is counted in sixths of the circle: around 0 when red is largest, 2 for green, 4 for
    // blue. Red wins ties, so yellow (255, 255, 0) gives h = 1, hence 60 degrees, and is stored as
    // 42.5 + 0.5 = 43 in 888.
    if (r == max) h = (g - b) / d;
    else if (g == max) h = static_cast<float>(static_cast<double>((b - r) / d) + 2.0);
    else h = static_cast<float>(static_cast<double>((r - g) / d) + 4.0);
    float hd = static_cast<float>(static_cast<double>(h) * 60.0);
    // Red as the maximum with more blue than green gives a negative angle: (255, 0, 255) yields
    // -60, which becomes 300.
    if (hd < 0.0f) hd = static_cast<float>(static_cast<double>(hd) + 360.0);
    if (static_cast<double>(hd) >= S::kFullCircle) hd = 0.0f;
    const auto scaled = static_cast<float>(static_cast<double>(hd) / 360.0 * S::kFullD);
    // Rounding can still reach the top hue: 888 (255, 0, 1) is about 359.76 degrees and is stored
    // as 255, which HsvToRgb reads back as 0 degrees.
    const Channel hue = CastToInt<Channel>(static_cast<double>(scaled) + 0.5);
    return HsvOf<P>(hue, saturation, value);
}

// Three channel values in 32-bit integers.
struct Channels3 {
    std::int32_t first, second, third;
};

// Integer BT.601, with >> the arithmetic shift.
[[gnu::always_inline]] inline Channels3 RgbToYuvValues(std::int32_t r, std::int32_t g, std::int32_t b) {
    // The weights are scaled by 256, and the 128 inside each bracket rounds before the shift. The
    // chroma weights sum to zero, so any grey gives 128 in both. White in 888 gives (56100 + 128)
    // >> 8 = 219, plus 16 is 235.
    return {((66 * r + 129 * g + 25 * b + 128) >> 8) + 16, ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128,
            ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128};
}

// Each result clamped to 0..255, for both widths.
[[gnu::always_inline]] inline Channels3 YuvToRgbValues(std::int32_t y, std::int32_t u, std::int32_t v) {
    // Removes the offsets added by RgbToYuvValues before applying the inverse weights. For (235,
    // 128, 128), c is 219 and d and e are 0, so each channel is (65262 + 128) >> 8 = 255.
    const std::int32_t c = y - 16, d = u - 128, e = v - 128;
    auto clamp = [](std::int32_t x) { return x < 0 ? 0 : x > 255 ? 255 : x; };
    return {clamp((298 * c + 409 * e + 128) >> 8), clamp((298 * c - 100 * d - 208 * e + 128) >> 8),
            clamp((298 * c + 516 * d + 128) >> 8)};
}

// The results stored without clamping (low bits).
template <class P>
YuvOf<P> RgbToYuv(const P& rgb) {
    using Channel = typename P::Channel;
    const Channels3 yuv = RgbToYuvValues(rgb.first, rgb.second, rgb.third);
    // For 888 input the three results lie within 16..240, so the narrowing loses nothing.
    return YuvOf<P>(static_cast<Channel>(yuv.first), static_cast<Channel>(yuv.second), static_cast<Channel>(yuv.third));
}

template <class P>
RgbOf<P> YuvToRgb(const P& yuv) {
    using Channel = typename P::Channel;
    const Channels3 rgb = YuvToRgbValues(yuv.first, yuv.second, yuv.third);
    // The values are already clamped to 0..255, so the casts fit either width, and 161616 results
    // stay in that range too.
    return RgbOf<P>(static_cast<Channel>(rgb.first), static_cast<Channel>(rgb.second), static_cast<Channel>(rgb.third));
}

// An 888 pixel as one little-endian word: third channel in bits 0-7, second in 8-15, first in
// 16-23, the fourth byte (written as 0) in 24-31. Loops over words run in vector lanes.
template <Channels3 (*Rule)(std::int32_t, std::int32_t, std::int32_t)>
[[gnu::always_inline]] inline std::uint32_t WordRule(std::uint32_t w) {
    const Channels3 c = Rule(static_cast<std::int32_t>((w >> 16) & 0xFF), static_cast<std::int32_t>((w >> 8) & 0xFF),
                            static_cast<std::int32_t>(w & 0xFF));
    // Each result is masked before it is shifted, so a negative or too wide value cannot spill
    // into a neighbouring channel. With RgbToYuvValues, 0x00FFFFFF becomes 0x00EB8080.
    return (static_cast<std::uint32_t>(c.first) & 0xFF) << 16 | (static_cast<std::uint32_t>(c.second) & 0xFF) << 8 |
           (static_cast<std::uint32_t>(c.third) & 0xFF);
}

// The frame of ConvertPixels for 888 to 888 rules on words.
template <std::uint32_t (*Rule)(std::uint32_t), class SP, class DP>
void ConvertWords(const ColorImage<SP>& src, ColorImage<DP>& dest, const char* name, OpCode code) {
    // The casts to 32-bit words below need exactly four bytes per pixel on both sides.
    static_assert(sizeof(SP) == 4 && sizeof(DP) == 4);
    if (!src.IsInitialised()) return RaiseOrDefer(name, "src is not initialised");
    dest.Resize(src.GetHeightWidth());
    if (!dest.IsInitialised()) return;  // allocation failure deferred inside a parallel region
    const auto n = static_cast<std::int32_t>(src.NrPixels());
    const auto* source = reinterpret_cast<const std::uint32_t*>(src.GetFirstPixelPtr());
    auto* target = reinterpret_cast<std::uint32_t*>(dest.GetFirstPixelPtr());
    ParallelRanges(UseParallel(code, n), n, [=](std::int64_t begin, std::int64_t end) {
        const std::uint32_t* __restrict from = source;
        std::uint32_t* __restrict to = target;
#pragma omp simd
        for (std::int64_t i = begin; i < end; ++i) to[i] = Rule(from[i]);
    });
}

// The same numbers in the other width: 161616 to 888 keeps the low 8 bits.
template <class To, class From>
To PlainWidth(const From& p) {
    using Channel = typename To::Channel;
    // Narrowing turns 300 into 44 and -1 into 255; widening from 888 leaves the numbers unchanged.
    return To(static_cast<Channel>(p.first), static_cast<Channel>(p.second), static_cast<Channel>(p.third));
}

}  // namespace

RGB888Pixel ConvertHSV888ToRGB888Pixel(const HSV888Pixel& hsv) {
    return HsvToRgb(hsv, "ConvertHSV888ToRGB888Pixel");
}
RGB161616Pixel ConvertHSV161616ToRGB161616Pixel(const HSV161616Pixel& hsv) {
    return HsvToRgb(hsv, "ConvertHSV161616ToRGB161616Pixel");
}
HSV888Pixel ConvertRGB888ToHSV888Pixel(const RGB888Pixel& rgb) { return RgbToHsv(rgb); }
RGB888Pixel ConvertYUV888ToRGB888Pixel(const YUV888Pixel& yuv) { return YuvToRgb(yuv); }

void ConvertHSV161616To888Image(const HSV161616Image& src, HSV888Image& dest) {
    ConvertPixels(src, dest, "ConvertHSV161616To888Image", OpCode::ConvertHSV161616To888Image,
                  [](const HSV161616Pixel& p) {
                      // Hue and saturation are scaled by 128, so 32767 / 128 truncates to 255; the
                      // third channel is not scaled and keeps its low 8 bits.
                      return HSV888Pixel(static_cast<std::uint8_t>(p.first / 128),
                                         static_cast<std::uint8_t>(p.second / 128),
                                         static_cast<std::uint8_t>(p.third));
                  });
}
void ConvertHSV888To161616Image(const HSV888Image& src, HSV161616Image& dest) {
    ConvertPixels(src, dest, "ConvertHSV888To161616Image", OpCode::ConvertHSV888To161616Image,
                  [](const HSV888Pixel& p) {
                      // The largest product, 255 * 128 = 32640, fits 16 bits.
                      // ConvertHSV161616To888Image undoes this exactly, so an 888 pixel survives
                      // the round trip.
                      return HSV161616Pixel(static_cast<std::int16_t>(p.first * 128),
                                            static_cast<std::int16_t>(p.second * 128), p.third);
                  });
}
void ConvertYUV161616To888Image(const YUV161616Image& src, YUV888Image& dest) {
    ConvertPixels(src, dest, "ConvertYUV161616To888Image", OpCode::ConvertYUV161616To888Image,
                  [](const YUV161616Pixel& p) { return PlainWidth<YUV888Pixel>(p); });
}
void ConvertYUV888To161616Image(const YUV888Image& src, YUV161616Image& dest) {
    ConvertPixels(src, dest, "ConvertYUV888To161616Image", OpCode::ConvertYUV888To161616Image,
                  [](const YUV888Pixel& p) { return PlainWidth<YUV161616Pixel>(p); });
}
void ConvertHSV888ToRGB888Image(const HSV888Image& src, RGB888Image& dest) {
    // The rule reports under the name of the single-pixel function, so a bad hue reads the same
    // from either entry point, while a bad source image is reported under the image function's
    // name.
    ConvertPixels(src, dest, "ConvertHSV888ToRGB888Image", OpCode::ConvertHSV888ToRGB888Image,
                  [](const HSV888Pixel& p) { return HsvToRgb(p, "ConvertHSV888ToRGB888Pixel"); });
}
void ConvertHSV161616ToRGB161616Image(const HSV161616Image& src, RGB161616Image& dest) {
    ConvertPixels(src, dest, "ConvertHSV161616ToRGB161616Image", OpCode::ConvertHSV161616ToRGB161616Image,
                  [](const HSV161616Pixel& p) { return HsvToRgb(p, "ConvertHSV161616ToRGB161616Pixel"); });
}
void ConvertRGB888ToHSVImage(const RGB888Image& src, HSV888Image& dest) {
    ConvertPixels(src, dest, "ConvertRGB888ToHSVImage", OpCode::ConvertRGB888ToHSV888Image,
                  [](const RGB888Pixel& p) { return RgbToHsv(p); });
}
void ConvertRGB161616ToHSVImage(const RGB161616Image& src, HSV161616Image& dest) {
    ConvertPixels(src, dest, "ConvertRGB161616ToHSVImage", OpCode::ConvertRGB161616ToHSV161616Image,
                  [](const RGB161616Pixel& p) { return RgbToHsv(p); });
}
void ConvertRGB888ToYUVImage(const RGB888Image& src, YUV888Image& dest) {
    // The rule is a template argument rather than a run-time pointer, so it can be inlined into
    // the vector loop.
    ConvertWords<WordRule<RgbToYuvValues>>(src, dest, "ConvertRGB888ToYUVImage", OpCode::ConvertRGB888ToYUV888Image);
}
void ConvertRGB161616ToYUVImage(const RGB161616Image& src, YUV161616Image& dest) {
    ConvertPixels(src, dest, "ConvertRGB161616ToYUVImage", OpCode::ConvertRGB161616ToYUV161616Image,
                  [](const RGB161616Pixel& p) { return RgbToYuv(p); });
}
void ConvertYUV888ToRGB888Image(const YUV888Image& src, RGB888Image& dest) {
    ConvertWords<WordRule<YuvToRgbValues>>(src, dest, "ConvertYUV888ToRGB888Image",
                                           OpCode::ConvertYUV888ToRGB888Image);
}
void ConvertYUV161616ToRGB161616Image(const YUV161616Image& src, RGB161616Image& dest) {
    ConvertPixels(src, dest, "ConvertYUV161616ToRGB161616Image", OpCode::ConvertYUV161616ToRGB161616Image,
                  [](const YUV161616Pixel& p) { return YuvToRgb(p); });
}

}  // namespace QZ_Korvcore_V3
