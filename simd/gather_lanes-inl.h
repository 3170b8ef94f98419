// Included once per target (no include guard of its own): the processor's masked gathers, which
// Highway 1.0.3 lacks. A lane whose mask is clear reads nothing and keeps its lane of `fill`, so
// a gather may name offsets that lie outside the source in those lanes. Only the targets with a
// gather instruction (AVX2 and better) have them; the kernels of the others read one by one.

#include <hwy/highway.h>

#if defined(KORV_SIMD_GATHER_LANES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_SIMD_GATHER_LANES_INL_H_
#undef KORV_SIMD_GATHER_LANES_INL_H_
#else
#define KORV_SIMD_GATHER_LANES_INL_H_
#endif

#if HWY_TARGET <= HWY_AVX2
#include <immintrin.h>
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::simd::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET <= HWY_AVX2

// Lane k: the 32 bits at base + kScale * offsets[k] where mask lane k is set, fill's lane k
// elsewhere.
template <int kScale, class D>
HWY_INLINE hn::Vec<D> GatherLanes32(D, hn::Mask<D> mask, hn::Vec<D> fill, const void* base,
                                    hn::Vec<hn::Rebind<std::int32_t, D>> offsets) {
    static_assert(sizeof(hn::TFromD<D>) == 4 && hwy::IsSame<hn::TFromD<D>, std::int32_t>());
#if HWY_TARGET <= HWY_AVX3
    return hn::Vec<D>{_mm512_mask_i32gather_epi32(fill.raw, mask.raw, offsets.raw, base, kScale)};
#else
    return hn::Vec<D>{_mm256_mask_i32gather_epi32(fill.raw, static_cast<const int*>(base), offsets.raw, mask.raw, kScale)};
#endif
}

// Lane k: the 64 bits at base + kScale * offsets[k] where mask lane k is set, fill's lane k
// elsewhere; the offsets are 32-bit lanes, half as wide a vector.
template <int kScale, class D>
HWY_INLINE hn::Vec<D> GatherLanes64(D, hn::Mask<D> mask, hn::Vec<D> fill, const void* base,
                                    hn::Vec<hn::Rebind<std::int32_t, D>> offsets) {
    static_assert(hwy::IsSame<hn::TFromD<D>, std::int64_t>());
#if HWY_TARGET <= HWY_AVX3
    return hn::Vec<D>{_mm512_mask_i32gather_epi64(fill.raw, mask.raw, offsets.raw, base, kScale)};
#else
    return hn::Vec<D>{
        _mm256_mask_i32gather_epi64(fill.raw, static_cast<const long long*>(base), offsets.raw, mask.raw, kScale)};
#endif
}

#endif

}  // namespace QZ_Korvcore_V3::simd::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
