// Included once per target (no include guard of its own): the YUV to RGB rule of
// yuv_rgb_values.h on 16-bit lanes, so a vector holds twice the pixels of the 32-bit rule and
// needs no 32-bit multiply.
#if defined(KORV_OPS_COLOUR_YUV_RGB_LANES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_COLOUR_YUV_RGB_LANES_INL_H_
#undef KORV_OPS_COLOUR_YUV_RGB_LANES_INL_H_
#else
#define KORV_OPS_COLOUR_YUV_RGB_LANES_INL_H_
#endif

#include <hwy/highway.h>

#include <cstdint>
#include <type_traits>

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::yuv_lanes::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

template <class D>
struct RgbLanes {
    hn::Vec<D> r, g, b;
};

// YuvToRgbValues before its clamp, for y, u and v of 0..255 in int16 lanes; the results are
// -223..481, and a saturating demotion to bytes is the clamp. Each factor is split into a
// multiple of 256, which passes the shift whole, and a rest: 298 = 256 + 42, 409 = 256 + 153,
// -208 = -256 + 48 and 516 = 512 + 4. With c = y - 16 in -16..239 and d, e = u, v - 128 in
// -128..127 the rests sum to 42 c + 153 e + 128 in -20128..29597, 42 c - 100 d + 48 e + 128 in
// -19388..29062 and 42 c + 4 d + 128 in -1056..10674: all within 16 bits.
template <class D>
HWY_INLINE RgbLanes<D> YuvToRgb(D d, hn::Vec<D> y, hn::Vec<D> u, hn::Vec<D> v) {
    static_assert(std::is_same_v<hn::TFromD<D>, std::int16_t>);
    const auto c = hn::Sub(y, hn::Set(d, 16)), du = hn::Sub(u, hn::Set(d, 128)), e = hn::Sub(v, hn::Set(d, 128));
    const auto rest = hn::Add(hn::Mul(c, hn::Set(d, 42)), hn::Set(d, 128));
    const auto r = hn::ShiftRight<8>(hn::Add(rest, hn::Mul(e, hn::Set(d, 153))));
    const auto g = hn::ShiftRight<8>(hn::Add(hn::Sub(rest, hn::Mul(du, hn::Set(d, 100))), hn::Mul(e, hn::Set(d, 48))));
    const auto b = hn::ShiftRight<8>(hn::Add(rest, hn::ShiftLeft<2>(du)));
    return {hn::Add(hn::Add(c, e), r), hn::Add(hn::Sub(c, e), g), hn::Add(hn::Add(c, hn::Add(du, du)), b)};
}

}  // namespace QZ_Korvcore_V3::yuv_lanes::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
