// Included once per target (no include guard of its own): a register's worth of pixels of any
// ordinal type widened to doubles (exact for every one of them), as a GCC vector for kernels
// written with whole-vector arithmetic. GCC widens a narrow generic vector of 8- or 16-bit
// integers lane by lane through scalar registers; these take the processor's own widening
// conversions, integers through 32 bits.
#if defined(KORV_OPS_FILTERS_WIDENED_LANES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_FILTERS_WIDENED_LANES_INL_H_
#undef KORV_OPS_FILTERS_WIDENED_LANES_INL_H_
#else
#define KORV_OPS_FILTERS_WIDENED_LANES_INL_H_
#endif

#include <hwy/highway.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "simd/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::widened_lanes::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using Doubles = simd::HWY_NAMESPACE::NativeVector<double>::type;
inline constexpr std::int32_t kLanes = static_cast<std::int32_t>(simd::HWY_NAMESPACE::NativeVector<double>::kLanes);
using DoubleTag = hn::ScalableTag<double>;

// Highway's lane type of a pixel type (char is neither signed char nor unsigned char).
template <class T>
using LaneOf = std::conditional_t<std::is_floating_point_v<T>, T,
                                  std::conditional_t<std::is_signed_v<T>, hwy::SignedFromSize<sizeof(T)>,
                                                     hwy::UnsignedFromSize<sizeof(T)>>>;

#if HWY_TARGET != HWY_EMU128 && HWY_TARGET != HWY_SCALAR
// A vector of Highway's as the kernels' vector of doubles (the same register on the x86 targets).
HWY_INLINE Doubles AsDoubles(hn::Vec<DoubleTag> v) {
    Doubles out;
    hn::StoreU(v, DoubleTag(), reinterpret_cast<double*>(&out));
    return out;
}
HWY_INLINE hn::Vec<DoubleTag> FromDoubles(const Doubles& v) {
    return hn::LoadU(DoubleTag(), reinterpret_cast<const double*>(&v));
}
#endif

#if HWY_TARGET != HWY_EMU128 && HWY_TARGET != HWY_SCALAR
// p[0 .. kLanes) widened to double, in Highway's vector.
template <class T>
HWY_INLINE hn::Vec<DoubleTag> WidenedVec(const T* p) {
    const DoubleTag dd;
    using L = LaneOf<T>;
    const L* at = reinterpret_cast<const L*>(p);
    if constexpr (std::is_same_v<L, double>) {
        return hn::LoadU(dd, at);
    } else if constexpr (std::is_same_v<L, float> || std::is_same_v<L, std::int32_t>) {
        return hn::PromoteTo(dd, hn::LoadU(hn::Rebind<L, DoubleTag>(), at));
    } else {
        static_assert(sizeof(L) <= 2);
        const hn::Rebind<std::int32_t, DoubleTag> di;
        return hn::PromoteTo(dd, hn::PromoteTo(di, hn::LoadU(hn::Rebind<L, DoubleTag>(), at)));
    }
}

#endif

// Doubles from p[0 .. kLanes). The scalar fallback converts a generic vector lane by lane.
template <class T>
HWY_INLINE Doubles Widened(const T* p) {
#if HWY_TARGET != HWY_EMU128 && HWY_TARGET != HWY_SCALAR
    return AsDoubles(WidenedVec(p));
#else
    typedef T Pixels __attribute__((vector_size(kLanes * sizeof(T))));
    Pixels pixels;
    std::memcpy(&pixels, p, sizeof pixels);
    return __builtin_convertvector(pixels, Doubles);
#endif
}

}  // namespace QZ_Korvcore_V3::widened_lanes::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
