// Included once per target (no include guard of its own): operations on Highway's vectors that
// Highway 1.0.3 lacks, shared by the kernels. The x86 targets take the one instruction each;
// the scalar fallback has no such vectors, and its kernels take their plain loops.

#include <hwy/highway.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#if defined(KORV_SIMD_LANE_OPS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_SIMD_LANE_OPS_INL_H_
#undef KORV_SIMD_LANE_OPS_INL_H_
#else
#define KORV_SIMD_LANE_OPS_INL_H_
#endif

#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
#include <immintrin.h>
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::simd::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128

// The 16-bit lanes of a and b narrowed to bytes with unsigned saturation, 128-bit block by
// block: block k of the result holds block k of a, then block k of b (the order
// hn::InterleaveLower and hn::InterleaveUpper of two byte vectors undo).
template <class D8, class V16>
HWY_INLINE hn::Vec<D8> PackBlocksU8(D8, V16 a, V16 b) {
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
    return hn::Vec<D8>{_mm512_packus_epi16(a.raw, b.raw)};
#elif HWY_TARGET == HWY_AVX2
    return hn::Vec<D8>{_mm256_packus_epi16(a.raw, b.raw)};
#else
    return hn::Vec<D8>{_mm_packus_epi16(a.raw, b.raw)};
#endif
}

// The float or double lanes of v (a whole or a partial vector) truncated to 32-bit integers,
// lane for lane (d32 has v's lane count), by the plain-cast rule of base/numeric_cast.h: the
// smallest 32-bit integer for NaN, infinities and every value outside the range, which is the
// processor's own conversion. (Highway's ConvertTo and DemoteTo saturate instead, with a few
// more instructions per vector.) The zero-masked forms with every lane set are the plain
// instructions: the unmasked ones pass GCC 12 an undefined vector it warns about.
template <class D32, class V>
HWY_INLINE hn::Vec<D32> TruncToInt32(D32 /* d32 */, V v) {
    static_assert(std::is_same_v<hn::TFromD<D32>, std::int32_t>);
    if constexpr (std::is_same_v<hn::TFromV<V>, float>) {
        if constexpr (sizeof(v.raw) == 64) return hn::Vec<D32>{_mm512_maskz_cvttps_epi32(0xFFFF, v.raw)};
        else if constexpr (sizeof(v.raw) == 32) return hn::Vec<D32>{_mm256_cvttps_epi32(v.raw)};
        else return hn::Vec<D32>{_mm_cvttps_epi32(v.raw)};
    } else {
        static_assert(std::is_same_v<hn::TFromV<V>, double>);
        if constexpr (sizeof(v.raw) == 64) return hn::Vec<D32>{_mm512_maskz_cvttpd_epi32(0xFF, v.raw)};
        else if constexpr (sizeof(v.raw) == 32) return hn::Vec<D32>{_mm256_cvttpd_epi32(v.raw)};
        else return hn::Vec<D32>{_mm_cvttpd_epi32(v.raw)};
    }
}

// Lane k of the result is a[2k]·b[2k] + a[2k + 1]·b[2k + 1] in 32 bits (wrapping only when all
// four are -2^15): Highway 1.0.3 offers these sums only with the lanes in no fixed order.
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

// The bits of the lanes of m, lane k at bit k, in a register: Highway's StoreMaskBits takes
// them through memory. (At most 64 lanes.)
template <class D>
HWY_INLINE std::uint64_t MaskBits(D d, hn::Mask<D> m) {
    constexpr std::size_t kLanes = hn::MaxLanes(d);
    static_assert(kLanes <= 64);
#if HWY_TARGET <= HWY_AVX3
    const auto bits = static_cast<std::uint64_t>(m.raw);
    if constexpr (kLanes == 64) return bits;
    else return bits & ((std::uint64_t{1} << kLanes) - 1);
#else
    (void)d;
    return hn::detail::BitsFromMask(m);
#endif
}

#endif

}  // namespace QZ_Korvcore_V3::simd::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
