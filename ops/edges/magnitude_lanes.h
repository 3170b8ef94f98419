#pragma once
// The magnitude row of 16-bit derivatives in registers: one pass from the derivative rows to the
// stored magnitudes, where the general row keeps its sums and roots in memory between passes.
// Included by the gradient engine only.

#include <cstdint>
#include <type_traits>

#if defined(__AVX512F__) || defined(__AVX2__)
#include <immintrin.h>
#endif

#include "ops/edges/edge_pixels.h"

namespace QZ_Korvcore_V3::edge_detail {

#if defined(__AVX512F__) && defined(__AVX512BW__)
// 32 magnitudes of 16-bit derivatives into out; false (nothing written) when a sum of squares
// wrapped negative, which the per-pixel rule must report.
inline bool MagnitudeBlock16(const std::int16_t* dy, const std::int16_t* dx, std::int16_t* out) {
    // (dy, dx) pairs of pixels 0..15 and 16..31, in order, so one multiply-add gives dy^2 + dx^2:
    // the same 32 bits as the unsigned sum (a pair of -32768 wraps to the smallest int either way).
    alignas(64) static constexpr std::int16_t kLow[32] = {0,  32, 1,  33, 2,  34, 3,  35, 4,  36, 5,
                                                          37, 6,  38, 7,  39, 8,  40, 9,  41, 10, 42,
                                                          11, 43, 12, 44, 13, 45, 14, 46, 15, 47};
    alignas(64) static constexpr std::int16_t kHigh[32] = {16, 48, 17, 49, 18, 50, 19, 51, 20, 52, 21,
                                                           53, 22, 54, 23, 55, 24, 56, 25, 57, 26, 58,
                                                           27, 59, 28, 60, 29, 61, 30, 62, 31, 63};
    const __m512i y = _mm512_loadu_si512(dy), x = _mm512_loadu_si512(dx);
    const __m512i low = _mm512_permutex2var_epi16(y, _mm512_load_si512(kLow), x);
    const __m512i high = _mm512_permutex2var_epi16(y, _mm512_load_si512(kHigh), x);
    const __m512i sums[2] = {_mm512_madd_epi16(low, low), _mm512_madd_epi16(high, high)};
    if (_mm512_movepi32_mask(_mm512_or_si512(sums[0], sums[1])) != 0) return false;
    const __m512i one = _mm512_set1_epi32(1);
    const __m512i tabled = _mm512_set1_epi32(QZ_LUTs::kSquareRootTabSize);
    for (int half = 0; half < 2; ++half) {
        const __m512i sum = sums[half];
        // As MagnitudeRow: the float root of the rounded sum, truncated, corrected to the exact
        // integer root, rounded below the table's size.
        // The zero-masked forms with every lane set: GCC 12 warns about the unmasked ones.
        constexpr __mmask16 kAll = 0xFFFF;
        __m512i r = _mm512_maskz_cvttps_epi32(kAll, _mm512_maskz_sqrt_ps(kAll, _mm512_maskz_cvtepi32_ps(kAll, sum)));
        r = _mm512_mask_sub_epi32(r, _mm512_cmpgt_epu32_mask(_mm512_mullo_epi32(r, r), sum), r, one);
        const __m512i next = _mm512_add_epi32(r, one);
        r = _mm512_mask_add_epi32(r, _mm512_cmple_epu32_mask(_mm512_mullo_epi32(next, next), sum), r, one);
        const __m512i product = _mm512_mullo_epi32(r, _mm512_add_epi32(r, one));
        const __mmask16 roundUp = _mm512_cmplt_epu32_mask(product, sum) & _mm512_cmplt_epu32_mask(sum, tabled);
        r = _mm512_mask_add_epi32(r, roundUp, r, one);
        // The low 16 bits, as the conversion to the pixel type keeps them.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16 * half), _mm512_maskz_cvtepi32_epi16(kAll, r));
    }
    return true;
}
#elif defined(__AVX2__) && !defined(__AVX512F__)
// As MagnitudeRow: the float root of eight non-negative sums, truncated, corrected to the exact
// integer roots, rounded below the table's size. The roots' squares pass 2^31 near the top, so
// the comparisons are unsigned (signed ones on the sign-flipped values).
inline __m256i RoundedRootsAvx2(__m256i sum) {
    const __m256i sign = _mm256_set1_epi32(static_cast<int>(0x80000000u));
    auto above = [sign](__m256i a, __m256i b) {  // a > b as unsigned: all ones
        return _mm256_cmpgt_epi32(_mm256_xor_si256(a, sign), _mm256_xor_si256(b, sign));
    };
    const __m256i one = _mm256_set1_epi32(1);
    __m256i r = _mm256_cvttps_epi32(_mm256_sqrt_ps(_mm256_cvtepi32_ps(sum)));
    r = _mm256_add_epi32(r, above(_mm256_mullo_epi32(r, r), sum));  // one less where r^2 > sum
    const __m256i next = _mm256_add_epi32(r, one);
    r = _mm256_add_epi32(next, above(_mm256_mullo_epi32(next, next), sum));  // next where next^2 <= sum
    const __m256i product = _mm256_mullo_epi32(r, _mm256_add_epi32(r, one));
    const __m256i roundUp =
        _mm256_and_si256(above(sum, product), _mm256_cmpgt_epi32(_mm256_set1_epi32(QZ_LUTs::kSquareRootTabSize), sum));
    return _mm256_sub_epi32(r, roundUp);
}

// The sums of squares of 16 pixels given as 16-bit derivatives, with the unsigned sum's 32 bits:
// one multiply-add of (dy, dx) pairs, pixels 0-3 and 8-11 in the low sums, 4-7 and 12-15 in the
// high ones.
struct Sums16 {
    __m256i low, high;
};
inline Sums16 SumsOf16Avx2(__m256i y, __m256i x) {
    const __m256i low = _mm256_unpacklo_epi16(y, x), high = _mm256_unpackhi_epi16(y, x);
    return {_mm256_madd_epi16(low, low), _mm256_madd_epi16(high, high)};
}
inline bool AnyNegative(const Sums16& s) {
    return _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_or_si256(s.low, s.high))) != 0;
}
// Their roots in pixel order, the 16-bit lanes holding each root's low bits (the roots stay
// below 2^16, so the saturating pack keeps them whole).
inline __m256i RootsOf16Avx2(const Sums16& s) {
    return _mm256_packus_epi32(RoundedRootsAvx2(s.low), RoundedRootsAvx2(s.high));
}

// 16 magnitudes of 16-bit derivatives, or 32 of 8-bit ones, into out; false (nothing written)
// when a sum wrapped negative.
template <class T>
inline bool MagnitudeBlockAvx2(const T* dy, const T* dx, T* out) {
    if constexpr (sizeof(T) == 2) {
        const Sums16 sums = SumsOf16Avx2(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(dy)),
                                         _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dx)));
        if (AnyNegative(sums)) return false;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), RootsOf16Avx2(sums));
        return true;
    } else {
        static_assert(sizeof(T) == 1);
        auto widen = [](const T* p) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            if constexpr (std::is_signed_v<T>) return _mm256_cvtepi8_epi16(v);
            else return _mm256_cvtepu8_epi16(v);
        };
        // 8-bit derivatives never wrap the sum. The low byte of each root (they reach 361),
        // packed without saturating, in order.
        const __m256i lowByte = _mm256_set1_epi16(0xFF);
        const __m256i first = _mm256_and_si256(RootsOf16Avx2(SumsOf16Avx2(widen(dy), widen(dx))), lowByte);
        const __m256i second = _mm256_and_si256(RootsOf16Avx2(SumsOf16Avx2(widen(dy + 16), widen(dx + 16))), lowByte);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), 0xD8));
        return true;
    }
}
#endif

// MagnitudeRow's results; 16-bit rows go through registers in blocks of 32 (AVX2: 16, and 8-bit
// rows in blocks of 32). A block whose sums wrapped sends the rest of the row to MagnitudeRow,
// which reports it at the same pixel.
template <class T>
void FastMagnitudeRow(const T* dy, const T* dx, std::int32_t n, T* out, MagnitudeScratch& scratch) {
    std::int32_t c = 0;
#if defined(__AVX512F__) && defined(__AVX512BW__)
    if constexpr (std::is_same_v<T, short>) {
        for (; c + 32 <= n; c += 32)
            if (!MagnitudeBlock16(dy + c, dx + c, out + c)) break;
    }
#elif defined(__AVX2__) && !defined(__AVX512F__)
    if constexpr (std::is_integral_v<T> && sizeof(T) <= 2) {
        constexpr std::int32_t kBlock = 32 / sizeof(T);
        for (; c + kBlock <= n; c += kBlock)
            if (!MagnitudeBlockAvx2(dy + c, dx + c, out + c)) break;
    }
#endif
    MagnitudeRow(dy + c, dx + c, n - c, out + c, scratch);
}

}  // namespace QZ_Korvcore_V3::edge_detail
