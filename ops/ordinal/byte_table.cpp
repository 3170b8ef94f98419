#include <cstdint>

#include "ops/ordinal/pixel_loops.h"

#if defined(__AVX512VBMI__) && defined(__AVX512BW__)
#include <immintrin.h>
#endif

namespace QZ_Korvcore_V3::ordinal_detail {

void LookUpBytes(const unsigned char table[256], unsigned char* p, std::int64_t n) {
    std::int64_t i = 0;
#if defined(__AVX512VBMI__) && defined(__AVX512BW__)
    // Two 128-byte permutes cover the table's halves; the byte's top bit picks the half.
    const __m512i t0 = _mm512_loadu_si512(table), t1 = _mm512_loadu_si512(table + 64);
    const __m512i t2 = _mm512_loadu_si512(table + 128), t3 = _mm512_loadu_si512(table + 192);
    for (; i + 64 <= n; i += 64) {
        const __m512i index = _mm512_loadu_si512(p + i);
        const __m512i low = _mm512_permutex2var_epi8(t0, index, t1);
        const __m512i high = _mm512_permutex2var_epi8(t2, index, t3);
        _mm512_storeu_si512(p + i, _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high));
    }
#endif
    for (; i < n; ++i) p[i] = table[p[i]];
}

}  // namespace QZ_Korvcore_V3::ordinal_detail
