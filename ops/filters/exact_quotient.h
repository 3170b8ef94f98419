#pragma once
// x / b over a row of x, bit for bit as the division rounds it, without the divider: the
// quotient from the reciprocal y = 1 / b, then twice q + (x - q b) y with the residual x - q b
// exact in one fused multiply-add. After the first correction q is within an ulp of x / b, and
// from there the second gives the correctly rounded quotient (Markstein's theorem). The theorem
// holds away from underflow and overflow: lanes beyond 2^-900 .. 2^1000 in magnitude, NaN and
// infinities are divided instead, and zeros keep their sign. b must be a finite number >= 1.

#include <cstdint>

#if defined(__AVX512F__) || (defined(__AVX2__) && defined(__FMA__))
#include <immintrin.h>
#endif

namespace QZ_Korvcore_V3::exact_quotient {

inline void DivideRow(double* s, std::int64_t n, double b) {
    std::int64_t i = 0;
#if defined(__AVX512F__)
    const __m512d vb = _mm512_set1_pd(b), vy = _mm512_set1_pd(1.0 / b);
    const __m512d low = _mm512_set1_pd(0x1p-900), high = _mm512_set1_pd(0x1p1000), zero = _mm512_setzero_pd();
    for (; i + 8 <= n; i += 8) {
        const __m512d a = _mm512_loadu_pd(s + i), m = _mm512_abs_pd(a);
        const __mmask8 zeros = _mm512_cmp_pd_mask(a, zero, _CMP_EQ_OQ);
        const __mmask8 near = _mm512_cmp_pd_mask(m, low, _CMP_GE_OQ) & _mm512_cmp_pd_mask(m, high, _CMP_LE_OQ);
        if ((zeros | near) != 0xFF) {
            _mm512_storeu_pd(s + i, _mm512_div_pd(a, vb));
            continue;
        }
        __m512d q = _mm512_mul_pd(a, vy);
        q = _mm512_fmadd_pd(_mm512_fnmadd_pd(q, vb, a), vy, q);
        q = _mm512_fmadd_pd(_mm512_fnmadd_pd(q, vb, a), vy, q);
        _mm512_storeu_pd(s + i, _mm512_mask_mov_pd(q, zeros, a));
    }
#elif defined(__AVX2__) && defined(__FMA__)
    const __m256d vb = _mm256_set1_pd(b), vy = _mm256_set1_pd(1.0 / b);
    const __m256d low = _mm256_set1_pd(0x1p-900), high = _mm256_set1_pd(0x1p1000), zero = _mm256_setzero_pd();
    const __m256d sign = _mm256_set1_pd(-0.0);
    for (; i + 4 <= n; i += 4) {
        const __m256d a = _mm256_loadu_pd(s + i), m = _mm256_andnot_pd(sign, a);
        const __m256d zeros = _mm256_cmp_pd(a, zero, _CMP_EQ_OQ);
        const __m256d near = _mm256_and_pd(_mm256_cmp_pd(m, low, _CMP_GE_OQ), _mm256_cmp_pd(m, high, _CMP_LE_OQ));
        if (_mm256_movemask_pd(_mm256_or_pd(zeros, near)) != 0xF) {
            _mm256_storeu_pd(s + i, _mm256_div_pd(a, vb));
            continue;
        }
        __m256d q = _mm256_mul_pd(a, vy);
        q = _mm256_fmadd_pd(_mm256_fnmadd_pd(q, vb, a), vy, q);
        q = _mm256_fmadd_pd(_mm256_fnmadd_pd(q, vb, a), vy, q);
        _mm256_storeu_pd(s + i, _mm256_blendv_pd(q, a, zeros));
    }
#endif
    for (; i < n; ++i) s[i] = s[i] / b;
}

}  // namespace QZ_Korvcore_V3::exact_quotient
