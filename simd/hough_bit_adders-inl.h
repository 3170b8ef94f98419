// Included once per target (no include guard of its own): the full adder of the circle votes'
// bit planes on GCC vectors of 64-bit words, which AVX-512 does in one instruction per output.

#include <hwy/highway.h>

#include <bit>

#if defined(KORV_SIMD_HOUGH_BIT_ADDERS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_SIMD_HOUGH_BIT_ADDERS_INL_H_
#undef KORV_SIMD_HOUGH_BIT_ADDERS_INL_H_
#else
#define KORV_SIMD_HOUGH_BIT_ADDERS_INL_H_
#endif

#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
#include <immintrin.h>
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::simd::HWY_NAMESPACE {

// carry = the majority, sum = the parity of a, b and c, bit by bit (sum may be a). Vectors pass
// by reference: by value they would take another calling convention where the target has no
// registers as wide.
template <class V>
[[gnu::always_inline]] inline void HoughMajorityParity(V& carry, V& sum, const V& a, const V& b, const V& c) {
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
    if constexpr (sizeof(V) == 64) {
        const auto x = std::bit_cast<__m512i>(a), y = std::bit_cast<__m512i>(b), z = std::bit_cast<__m512i>(c);
        carry = std::bit_cast<V>(_mm512_ternarylogic_epi64(x, y, z, 0xE8));
        sum = std::bit_cast<V>(_mm512_ternarylogic_epi64(x, y, z, 0x96));
        return;
    }
#endif
    const V u = a ^ b;
    carry = (a & b) | (u & c);
    sum = u ^ c;
}

}  // namespace QZ_Korvcore_V3::simd::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
