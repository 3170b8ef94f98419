#pragma once
// Division by an image in whole 512-bit vectors, for machines that have them: on the one
// measured, a 512-bit division costs about half as much per element as a 256-bit one, which
// GCC 12 does not find by itself (its 512-bit form of the masked real loop ran at half speed).
// Only while the vectors stored start on 64-byte lines: one that spans two lines makes the loop
// slower than the 256-bit one (the callers divide up to the first line boundary first).
// Reals: a zero divisor (+0 or -0; NaN is none) divides by 1 and its lane is then +0.
// 32-bit integers: a vector whose dividends all lie inside float's exact range (|x| < 2^24; pixel data
// almost always does) is divided in float: the correctly rounded quotient, truncated, is the
// exact one there. A vector holding a wider dividend is divided in double (exact for every
// 32-bit pair) instead; one test per vector, not per element, and no second pass.
// The element rules are those of DividedElementIn in core/image_operator_rules.h: a zero divisor
// gives 0 (and is reported), -1 negates with wrap-around (the remainder then is 0).

#include <cstdint>
#include <limits>

#if defined(__AVX512F__) && defined(__AVX512VL__)
#include <immintrin.h>
#define KORV_DIVISION_RUNS 1
#endif

namespace QZ_Korvcore_V3::operator_rules {

#ifdef KORV_DIVISION_RUNS
// A zero divisor is replaced by infinity: any finite dividend divided by it gives 0, the
// quotient that lane needs. -1 needs no case of its own: the negated dividend is exact in float
// inside its range, and the double quotient 2^31 of the smallest int comes out of the
// truncation as the smallest int, the wrapped negation. The zero-masked forms with every lane
// set are the plain instructions; the unmasked ones pass GCC 12 an undefined vector it warns
// about.

// The sixteen elements at t and s divided in double, eight at a time.
template <bool kRemainder>
inline void DivideSixteenInDouble(std::int32_t* t, const std::int32_t* s) {
    const __m512d inf = _mm512_set1_pd(std::numeric_limits<double>::infinity());
    for (int h = 0; h < 16; h += 8) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + h));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + h));
        const __mmask8 zeroLanes = _mm256_cmpeq_epi32_mask(y, _mm256_setzero_si256());
        const __m512d divisor = _mm512_mask_mov_pd(_mm512_maskz_cvtepi32_pd(0xFF, y), zeroLanes, inf);
        __m256i q = _mm512_maskz_cvttpd_epi32(0xFF, _mm512_div_pd(_mm512_maskz_cvtepi32_pd(0xFF, x), divisor));
        if constexpr (kRemainder)
            q = _mm256_maskz_sub_epi32(static_cast<__mmask8>(~zeroLanes), x, _mm256_mullo_epi32(q, y));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(t + h), q);
    }
}

// t[i] = t[i] / s[i] (or the remainder) for the whole vectors of [0, n); returns how many
// elements they covered and sets zeroSeen when a divisor was zero.
template <bool kRemainder>
std::int64_t DivideInt32Runs(std::int32_t* t, const std::int32_t* s, std::int64_t n, bool& zeroSeen) {
    const __m512i zero = _mm512_setzero_si512();
    const __m512 inf = _mm512_set1_ps(std::numeric_limits<float>::infinity());
    const __m512i below = _mm512_set1_epi32((1 << 24) - 1);
    const __m512i twiceBelow = _mm512_set1_epi32(2 * ((1 << 24) - 1));
    __m512i smallest = _mm512_set1_epi32(-1);  // the unsigned minimum of the divisors, 0 when one was 0
    std::int64_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m512i x = _mm512_loadu_si512(t + i);
        const __m512i y = _mm512_loadu_si512(s + i);
        smallest = _mm512_maskz_min_epu32(0xFFFF, smallest, y);
        // |x| >= 2^24 somewhere: an unsigned comparison of x + (2^24 - 1).
        if (_mm512_cmpgt_epu32_mask(_mm512_add_epi32(x, below), twiceBelow) != 0) [[unlikely]] {
            DivideSixteenInDouble<kRemainder>(t + i, s + i);
            continue;
        }
        const __mmask16 zeroLanes = _mm512_cmpeq_epi32_mask(y, zero);
        const __m512 divisor = _mm512_mask_mov_ps(_mm512_maskz_cvtepi32_ps(0xFFFF, y), zeroLanes, inf);
        __m512i q = _mm512_maskz_cvttps_epi32(0xFFFF, _mm512_div_ps(_mm512_maskz_cvtepi32_ps(0xFFFF, x), divisor));
        if constexpr (kRemainder)
            q = _mm512_maskz_sub_epi32(static_cast<__mmask16>(~zeroLanes), x, _mm512_mullo_epi32(q, y));
        _mm512_storeu_si512(t + i, q);
    }
    zeroSeen = _mm512_cmpeq_epi32_mask(smallest, zero) != 0;
    return i;
}

// t[i] = t[i] / s[i] for the whole vectors of [0, n) of float or double elements; returns how
// many elements they covered and sets zeroSeen when a divisor was zero.
// The divisor's zero lanes are left out of the division (a masked lane raises nothing) and set to +0.
inline std::int64_t DivideRealRuns(float* t, const float* s, std::int64_t n, bool& zeroSeen) {
    const __m512 zero = _mm512_setzero_ps();
    __mmask16 zeros = 0;
    std::int64_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m512 y = _mm512_loadu_ps(s + i);
        const __mmask16 zeroLanes = _mm512_cmp_ps_mask(y, zero, _CMP_EQ_OQ);
        _mm512_storeu_ps(t + i, _mm512_maskz_div_ps(static_cast<__mmask16>(~zeroLanes), _mm512_loadu_ps(t + i), y));
        zeros |= zeroLanes;
    }
    zeroSeen = zeros != 0;
    return i;
}
inline std::int64_t DivideRealRuns(double* t, const double* s, std::int64_t n, bool& zeroSeen) {
    const __m512d zero = _mm512_setzero_pd();
    __mmask8 zeros = 0;
    std::int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m512d y = _mm512_loadu_pd(s + i);
        const __mmask8 zeroLanes = _mm512_cmp_pd_mask(y, zero, _CMP_EQ_OQ);
        _mm512_storeu_pd(t + i, _mm512_maskz_div_pd(static_cast<__mmask8>(~zeroLanes), _mm512_loadu_pd(t + i), y));
        zeros |= zeroLanes;
    }
    zeroSeen = zeros != 0;
    return i;
}
#endif

}  // namespace QZ_Korvcore_V3::operator_rules
