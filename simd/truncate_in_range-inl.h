// Included once per target (no include guard of its own): float lanes converted to 32-bit
// integers by truncation, for values the caller knows to lie in the int32 range. Highway's
// ConvertTo also mends lanes out of that range, a few more instructions per vector that a
// kernel with bounded values does not need.

#include <hwy/highway.h>

#if defined(KORV_SIMD_TRUNCATE_IN_RANGE_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_SIMD_TRUNCATE_IN_RANGE_INL_H_
#undef KORV_SIMD_TRUNCATE_IN_RANGE_INL_H_
#else
#define KORV_SIMD_TRUNCATE_IN_RANGE_INL_H_
#endif

#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
#include <immintrin.h>
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::simd::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The float lanes of v truncated towards zero, each within the int32 range.
template <class DI, class VF>
HWY_INLINE hn::Vec<DI> TruncateInRange(DI di, VF v) {
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
    // The zero-masked form with every lane set stands for the plain one: GCC 12 takes the
    // undefined pass-through inside the plain one for a use of an uninitialised value.
    if constexpr (sizeof(v.raw) == 64) return hn::Vec<DI>{_mm512_maskz_cvttps_epi32(0xFFFF, v.raw)};
#endif
#if HWY_TARGET <= HWY_AVX2
    if constexpr (sizeof(v.raw) == 32) return hn::Vec<DI>{_mm256_cvttps_epi32(v.raw)};
#endif
#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
    if constexpr (sizeof(v.raw) == 16) return hn::Vec<DI>{_mm_cvttps_epi32(v.raw)};
#endif
    return hn::ConvertTo(di, v);
}

}  // namespace QZ_Korvcore_V3::simd::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
