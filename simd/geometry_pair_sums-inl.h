// Included once per target (no include guard of its own): the sums of products of pairs of
// 16-bit lanes that Highway 1.0.3 offers only with the lanes in no fixed order.

#include <hwy/highway.h>

#if defined(KORV_SIMD_GEOMETRY_PAIR_SUMS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_SIMD_GEOMETRY_PAIR_SUMS_INL_H_
#undef KORV_SIMD_GEOMETRY_PAIR_SUMS_INL_H_
#else
#define KORV_SIMD_GEOMETRY_PAIR_SUMS_INL_H_
#endif

#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
#include <immintrin.h>
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::simd::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128

// Lane k of the result is a[2k]·b[2k] + a[2k + 1]·b[2k + 1] in 32 bits (wrapping only when all
// four are -2^15).
template <class D32, class V16>
HWY_INLINE hn::Vec<D32> MulPairSums(D32, V16 a, V16 b) {
    static_assert(sizeof(hn::TFromD<D32>) == 4 && sizeof(hn::TFromV<V16>) == 2);
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
    if constexpr (sizeof(a.raw) == 64) return hn::Vec<D32>{_mm512_madd_epi16(a.raw, b.raw)};
    else
#endif
#if HWY_TARGET <= HWY_AVX2
    if constexpr (sizeof(a.raw) == 32) return hn::Vec<D32>{_mm256_madd_epi16(a.raw, b.raw)};
    else
#endif
    return hn::Vec<D32>{_mm_madd_epi16(a.raw, b.raw)};
}

#endif

}  // namespace QZ_Korvcore_V3::simd::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
