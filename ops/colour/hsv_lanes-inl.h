// Included once per target (no include guard of its own), inside a source's per-target region.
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

#include <hwy/highway.h>

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "simd/lanes-inl.h"

#if defined(KORV_OPS_COLOUR_HSV_LANES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_COLOUR_HSV_LANES_INL_H_
#undef KORV_OPS_COLOUR_HSV_LANES_INL_H_
#else
#define KORV_OPS_COLOUR_HSV_LANES_INL_H_
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::hsv_lanes::HWY_NAMESPACE {

// The lane helpers are inlined file-local functions, so how a wide vector would be passed
// between separately compiled code never matters, whatever the target's vector width.
#pragma GCC diagnostic ignored "-Wpsabi"
// One register of words: more lanes run the 8-bit rules faster, but a type wider than the
// registers has its selects lowered element by element.
constexpr int kLanes = static_cast<int>(simd::HWY_NAMESPACE::NativeVector<std::uint32_t>::kLanes);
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

}  // namespace QZ_Korvcore_V3::hsv_lanes::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
