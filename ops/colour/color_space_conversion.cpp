#include "ops/colour/color_space_conversion.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "base/numeric_cast.h"
#include "ops/colour/yuv_rgb_values.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"
#include "simd/native_vector.h"

namespace QZ_Korvcore_V3 {

namespace {

// Checks the source and sizes the destination; false when there is nothing to convert (an error
// raised, or deferred inside a parallel region).
template <class SP, class DP>
bool PrepareDest(const ColorImage<SP>& src, ColorImage<DP>& dest, const char* name) {
    if (!src.IsInitialised()) {
        RaiseOrDefer(name, "src is not initialised");
        return false;
    }
    dest.Resize(src.GetHeightWidth());
    return dest.IsInitialised();
}

// The common frame: check, resize, one parallel pass from pixel i to pixel i. Errors of the
// pixel rule raised inside the region are rethrown by the loop after the join.
template <class SP, class DP, class PixelRule>
void ConvertPixels(const ColorImage<SP>& src, ColorImage<DP>& dest, const char* name, OpCode code,
                   PixelRule rule) {
    if (!PrepareDest(src, dest, name)) return;
    const auto n = static_cast<std::int32_t>(src.NrPixels());
    const SP* source = src.GetFirstPixelPtr();
    DP* target = dest.GetFirstPixelPtr();
    ParallelRanges(UseParallel(code, n), n, [=](std::int64_t begin, std::int64_t end) {
        // Locals: a store of a byte channel could otherwise change the captured pointers, and
        // the loop would read them again for every pixel.
        const SP* __restrict from = source;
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
RgbOf<P> HsvToRgb(const P& hsv, const char* pixelName) {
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
HsvOf<P> RgbToHsv(const P& rgb) {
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
YuvOf<P> RgbToYuv(const P& rgb) {
    using Channel = typename P::Channel;
    const Channels3 yuv = RgbToYuvValues(rgb.first, rgb.second, rgb.third);
    return YuvOf<P>(static_cast<Channel>(yuv.first), static_cast<Channel>(yuv.second), static_cast<Channel>(yuv.third));
}

template <class P>
RgbOf<P> YuvToRgb(const P& yuv) {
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

// The frame of ConvertPixels for 888 to 888 rules on words.
template <std::uint32_t (*Rule)(std::uint32_t), class SP, class DP>
void ConvertWords(const ColorImage<SP>& src, ColorImage<DP>& dest, const char* name, OpCode code) {
    static_assert(sizeof(SP) == 4 && sizeof(DP) == 4);
    if (!PrepareDest(src, dest, name)) return;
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

// The HSV rules of 888 pixels on sixteen pixel words at once, in GCC's vector types: the
// compiler does not turn the rules' conditions on floating values into selects (an operation
// moved out of a condition could raise a floating-point exception), so written as scalar code
// the loop stays one pixel at a time. Here every value is computed in all lanes and selected.
// Each lane gives exactly the numbers of RgbToHsv and HsvToRgb above. Where the rules widen to
// double and round back, a single-precision step gives the same float when the double result is
// exact (see the comments at each). A divide by a constant of the 8-bit scale has a cheaper form
// that gives the same float for each of the 256 channel values (no such quotient lies near a
// float rounding boundary; the tests go through every input):
// - a channel's fraction, c / 255.0 rounded to float, is the float quotient c / 255.0f;
// - a hue's degrees, c / 255.0 * 360.0 rounded to float, are the float quotient (c * 360) / 255.0f.
// ToChannel of a channel's fraction gives the channel back, and fractions order as their
// channels do.
namespace hsv_lanes {
// The lane helpers are inlined file-local functions, so how a wide vector would be passed
// between separately compiled code never matters, whatever the target's vector width.
#pragma GCC diagnostic ignored "-Wpsabi"
// One register of words: more lanes run the 8-bit rules faster, but a type wider than the
// registers has its selects lowered element by element.
constexpr int kLanes = static_cast<int>(NativeVector<std::uint32_t>::kLanes);
using I32 = std::int32_t __attribute__((vector_size(4 * kLanes)));
using U32 = std::uint32_t __attribute__((vector_size(4 * kLanes)));
using F32 = float __attribute__((vector_size(4 * kLanes)));
using F64 = double __attribute__((vector_size(8 * kLanes)));

template <class V, class S>
[[gnu::always_inline]] inline V Splat(S s) {
    return V{} + static_cast<std::remove_cvref_t<decltype(V{}[0])>>(s);
}
[[gnu::always_inline]] inline F32 Float(I32 v) { return __builtin_convertvector(v, F32); }
// x * k in double, rounded to float; the double lanes, twice as wide as the registers, stay
// within the function.
[[gnu::always_inline]] inline F32 TimesInDouble(F32 x, double k) {
    const F64 wide = __builtin_convertvector(x, F64);
    return __builtin_convertvector(wide * (F64{} + k), F32);
}
// Truncation toward zero, for values in the 32-bit range.
[[gnu::always_inline]] inline I32 Trunc(F32 v) { return __builtin_convertvector(v, I32); }
[[gnu::always_inline]] inline I32 Max(I32 a, I32 b) { return a > b ? a : b; }
[[gnu::always_inline]] inline I32 Min(I32 a, I32 b) { return a < b ? a : b; }
[[gnu::always_inline]] inline F32 Fraction(I32 c) { return Float(c) / Splat<F32>(255.0f); }
[[gnu::always_inline]] inline F32 Max(F32 a, F32 b) { return a > b ? a : b; }
[[gnu::always_inline]] inline F32 Min(F32 a, F32 b) { return a < b ? a : b; }
// (y widened) + 0.5, truncated, for y >= 0 in the 32-bit range, in single precision: the sum is
// exact in double, so the result is y's integer part plus 1 when its fraction (y minus the
// integer part, exact) is at least 0.5.
[[gnu::always_inline]] inline I32 RoundHalfUp(F32 y) {
    const I32 whole = Trunc(y);
    return whole - (y - Float(whole) >= Splat<F32>(0.5f));
}
// ToChannel for x in [0, 1]: (x * 255 in single, widened) + 0.5, truncated.
[[gnu::always_inline]] inline I32 ToChannel(F32 x) { return RoundHalfUp(x * Splat<F32>(255.0f)); }

[[gnu::always_inline]] inline U32 RgbToHsv(U32 w) {
    const I32 ri = reinterpret_cast<I32>((w >> 16) & 0xFF), gi = reinterpret_cast<I32>((w >> 8) & 0xFF);
    const I32 bi = reinterpret_cast<I32>(w & 0xFF);
    const I32 maxi = Max(ri, Max(gi, bi));
    const F32 r = Fraction(ri), g = Fraction(gi), b = Fraction(bi);
    const F32 max = Max(r, Max(g, b)), min = Min(r, Min(g, b)), one = Splat<F32>(1.0f);
    const F32 spread = max - min;
    // Black divides by 1 instead of 0; its saturation is 0 either way.
    const I32 black = maxi == 0;
    const I32 saturation = black ? I32{} : ToChannel(spread / (black ? one : max));

    // The hue. Grey (saturation 0, only where max == min) divides by 1 instead and keeps hue 0.
    const I32 redMax = ri == maxi, greenMax = ~redMax & (gi == maxi), grey = saturation == 0;
    // The rule widens to double for h + 2, h + 4, h * 60 and degrees + 360. Those results are
    // exact in double (a product of two floats always is; a sum here too, as a nonzero quotient
    // q is at least about 1/255 in magnitude), so the float operation rounds them the same way.
    // A float is at least 359.999 exactly when it is at least the float kFullCircle.
    constexpr float kFullCircle = 359.999023f;  // the smallest float >= 359.999
    static_assert(static_cast<double>(kFullCircle) >= 359.999 &&
                  static_cast<double>(std::nextafter(kFullCircle, 0.0f)) < 359.999);
    const F32 q = (redMax ? g - b : greenMax ? b - r : r - g) / (grey ? one : spread);
    const F32 h = redMax ? q : q + (greenMax ? Splat<F32>(2.0f) : Splat<F32>(4.0f));
    const F32 degrees = h * Splat<F32>(60.0f);
    F32 hd = degrees < Splat<F32>(0.0f) ? degrees + Splat<F32>(360.0f) : degrees;
    hd = hd >= Splat<F32>(kFullCircle) ? Splat<F32>(0.0f) : hd;
    // The rule's hd / 360 * 255 in double as one product by 255 / 360: the double may differ in
    // its last bit, but the hue byte is the same for every one of the 2^24 colours (the tests go
    // through them all), and a product is far cheaper than a divide.
    const F32 scaled = TimesInDouble(hd, 255.0 / 360.0);
    const I32 hue = grey ? I32{} : RoundHalfUp(scaled);
    return reinterpret_cast<U32>(hue << 16 | saturation << 8 | maxi);
}

// An 8-bit hue's sector is 0 to 5 (255 counts as 0 degrees), so the rule's error never arises.
[[gnu::always_inline]] inline U32 HsvToRgb(U32 w) {
    const I32 hi = reinterpret_cast<I32>((w >> 16) & 0xFF), si = reinterpret_cast<I32>((w >> 8) & 0xFF);
    const I32 vi = reinterpret_cast<I32>(w & 0xFF);
    const F32 degrees = Float(hi * 360) / Splat<F32>(255.0f);
    const F32 s = Fraction(si), v = Fraction(vi);
    const F32 h = (hi == 255 ? Splat<F32>(0.0f) : degrees) / Splat<F32>(60.0f);
    const I32 sector = Trunc(h);  // h >= 0: truncation is the floor
    const F32 f = h - Float(sector);
    const F32 a = v * s;
    const F32 b = a * f;
    const F32 p = v - a;
    const F32 q = v - b;
    const F32 t = p + b;
    const F32 r = (sector == 0) | (sector == 5) ? v : sector == 1 ? q : sector == 4 ? t : p;
    const F32 g = (sector == 1) | (sector == 2) ? v : sector == 0 ? t : sector == 3 ? q : p;
    const F32 bl = (sector == 3) | (sector == 4) ? v : sector == 2 ? t : sector == 5 ? q : p;
    const I32 grey = si == 0;  // saturation <= 0.001
    const I32 rc = grey ? vi : ToChannel(r), gc = grey ? vi : ToChannel(g), bc = grey ? vi : ToChannel(bl);
    return reinterpret_cast<U32>(rc << 16 | gc << 8 | bc);
}
}  // namespace hsv_lanes

// The frame of ConvertPixels for 888 to 888 rules on kLanes pixel words at a time; the pixels
// after the last whole group by the pixel rule.
template <hsv_lanes::U32 (*LaneRule)(hsv_lanes::U32), class SP, class DP, class PixelRule>
void ConvertLanes(const ColorImage<SP>& src, ColorImage<DP>& dest, const char* name, OpCode code,
                  PixelRule pixelRule) {
    static_assert(sizeof(SP) == 4 && sizeof(DP) == 4 && sizeof(hsv_lanes::U32) == 4 * hsv_lanes::kLanes);
    if (!PrepareDest(src, dest, name)) return;
    const auto n = static_cast<std::int32_t>(src.NrPixels());
    const SP* source = src.GetFirstPixelPtr();
    DP* target = dest.GetFirstPixelPtr();
    ParallelRanges(UseParallel(code, n), n, [=](std::int64_t begin, std::int64_t end) {
        std::int64_t i = begin;
        for (; i + hsv_lanes::kLanes <= end; i += hsv_lanes::kLanes) {
            hsv_lanes::U32 words;
            std::memcpy(&words, source + i, sizeof words);
            words = LaneRule(words);
            std::memcpy(static_cast<void*>(target + i), &words, sizeof words);
        }
        for (; i < end; ++i) target[i] = pixelRule(source[i]);
    });
}

// The same numbers in the other width: 161616 to 888 keeps the low 8 bits.
template <class To, class From>
To PlainWidth(const From& p) {
    using Channel = typename To::Channel;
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
                      return HSV888Pixel(static_cast<std::uint8_t>(p.first / 128),
                                         static_cast<std::uint8_t>(p.second / 128),
                                         static_cast<std::uint8_t>(p.third));
                  });
}
void ConvertHSV888To161616Image(const HSV888Image& src, HSV161616Image& dest) {
    ConvertPixels(src, dest, "ConvertHSV888To161616Image", OpCode::ConvertHSV888To161616Image,
                  [](const HSV888Pixel& p) {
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
    ConvertLanes<hsv_lanes::HsvToRgb>(src, dest, "ConvertHSV888ToRGB888Image", OpCode::ConvertHSV888ToRGB888Image,
                                      [](const HSV888Pixel& p) { return HsvToRgb(p, "ConvertHSV888ToRGB888Pixel"); });
}
void ConvertHSV161616ToRGB161616Image(const HSV161616Image& src, RGB161616Image& dest) {
    ConvertPixels(src, dest, "ConvertHSV161616ToRGB161616Image", OpCode::ConvertHSV161616ToRGB161616Image,
                  [](const HSV161616Pixel& p) { return HsvToRgb(p, "ConvertHSV161616ToRGB161616Pixel"); });
}
void ConvertRGB888ToHSVImage(const RGB888Image& src, HSV888Image& dest) {
    ConvertLanes<hsv_lanes::RgbToHsv>(src, dest, "ConvertRGB888ToHSVImage", OpCode::ConvertRGB888ToHSV888Image,
                                      [](const RGB888Pixel& p) { return RgbToHsv(p); });
}
void ConvertRGB161616ToHSVImage(const RGB161616Image& src, HSV161616Image& dest) {
    ConvertPixels(src, dest, "ConvertRGB161616ToHSVImage", OpCode::ConvertRGB161616ToHSV161616Image,
                  [](const RGB161616Pixel& p) { return RgbToHsv(p); });
}
void ConvertRGB888ToYUVImage(const RGB888Image& src, YUV888Image& dest) {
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
