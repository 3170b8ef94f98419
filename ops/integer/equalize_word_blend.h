#pragma once
// The blend of local equalisation for 16-bit pixels, 16 at a time, from a row's combined
// mappings (base + x * slope a bin, see RowTerms): each pixel's bin computed, its two terms
// gathered as one 64-bit pair, the sum taken modulo 2^32 as the scalar rule does, and the
// pixel keeping the low 16 bits of the divided sum.

#include <cstdint>

#include "ops/integer/equalize_byte_blend.h"

namespace QZ_Korvcore_V3::equalize_detail {

// A bin's blend along a row: base + x * slope is xInv * left + x * right.
struct RowTerms {
    std::uint32_t base, slope;
};

#ifdef KORV_EQUALIZE_BYTE_LANES
#define KORV_EQUALIZE_WORD_LANES 1

// The bins (v - min) / binSize of 16 values min <= v <= 32767, binSize at most 32768: the
// single-precision quotient of two numbers below 2^16 truncates to the integer one, as a quotient
// below a whole number k lies at least 1 / binSize (relatively 2^-17) below it, far beyond the
// rounding (2^-24). (Here as in the byte blend the zero-masked forms with every lane set stand
// for the plain instructions.)
inline __m512i BinsOf(__m512i values, __m512i min, __m512 binSize) {
    const __m512 numbers = _mm512_maskz_cvtepi32_ps(kAll16, _mm512_sub_epi32(values, min));
    return _mm512_maskz_cvttps_epi32(kAll16, _mm512_div_ps(numbers, binSize));
}

// One row of a cell, subX pixels in place, all within min .. 32767; terms the row's combined
// mappings, bins binSize values wide from min. divide(v) takes 16 sums in 32-bit lanes to the
// quotients.
template <class Divide>
void BlendWordRow(std::int16_t* cell, const RowTerms* terms, std::uint32_t min, std::uint32_t binSize,
                  std::uint32_t subX, Divide divide) {
    const __m512i lowest = _mm512_set1_epi32(static_cast<std::int32_t>(min));
    const __m512 width = _mm512_set1_ps(static_cast<float>(binSize));
    const __m512i bases = _mm512_set_epi32(30, 28, 26, 24, 22, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2, 0);
    const __m512i slopes = _mm512_add_epi32(bases, _mm512_set1_epi32(1));
    const __m512i step = _mm512_set1_epi32(16);
    const auto* pairs = reinterpret_cast<const long long*>(terms);
    __m512i x = _mm512_set_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    for (std::uint32_t x0 = 0; x0 < subX; x0 += 16) {
        // The row of a large image comes from memory, which the hardware did not fetch ahead
        // of this loop: the line 1 KB on is asked for now.
        _mm_prefetch(reinterpret_cast<const char*>(cell + x0) + 1024, _MM_HINT_T0);
        const std::uint32_t n = subX - x0 < 16 ? subX - x0 : 16;
        const auto tail = static_cast<__mmask16>(n == 16 ? 0xFFFF : (1u << n) - 1);
        // Lanes past the row hold the lowest value: bin 0, a term that is read and not stored.
        const __m512i v = _mm512_mask_cvtepi16_epi32(lowest, tail, _mm256_maskz_loadu_epi16(tail, cell + x0));
        const __m512i bin = BinsOf(v, lowest, width);
        const __m512i none = _mm512_setzero_si512();
        const __m512i low =
            _mm512_mask_i32gather_epi64(none, 0xFF, _mm512_maskz_extracti64x4_epi64(0xF, bin, 0), pairs, 8);
        const __m512i high =
            _mm512_mask_i32gather_epi64(none, 0xFF, _mm512_maskz_extracti64x4_epi64(0xF, bin, 1), pairs, 8);
        const __m512i base = _mm512_permutex2var_epi32(low, bases, high);
        const __m512i slope = _mm512_permutex2var_epi32(low, slopes, high);
        const __m512i sum = _mm512_add_epi32(base, _mm512_mullo_epi32(x, slope));
        _mm512_mask_cvtepi32_storeu_epi16(cell + x0, tail, divide(sum));
        x = _mm512_add_epi32(x, step);
    }
}

#endif

}  // namespace QZ_Korvcore_V3::equalize_detail
