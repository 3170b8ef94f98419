#pragma once
// The reads of a run of bilinear samples as bilinear_detail::GatherTaps makes them, with the
// processor's gather where it has one: a blend's two upper pixels are one read, its two lower
// pixels another (pixels of 1, 2 or 4 bytes with AVX-512, of 1 or 2 with AVX2).

#include <cstdint>

#if (defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512VL__)) || defined(__AVX2__)
#include <immintrin.h>
#endif

#include "ops/geometry/tap_gather.h"

namespace QZ_Korvcore_V3 {

// A sample of kind 2 (a blend) takes its four pixels from offsets[j]; one of kind 1 its own
// pixel as p00 (what it takes as the other three is dropped, as is all a kind 0 takes). A blend
// has a pixel right of it and a row below it, so a read of the pair stays inside the source.
template <class T>
void GatherTapPairs(const T* __restrict src, const std::int32_t* __restrict offsets,
                    const std::int32_t* __restrict kinds, std::int64_t n, std::int32_t rowStride, T* __restrict p00,
                    T* __restrict right, T* __restrict down, T* __restrict diagonal) {
    std::int64_t j = 0;
#if defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512VL__)
    constexpr std::size_t size = sizeof(T);
    const __m512i zero = _mm512_setzero_si512(), two = _mm512_set1_epi32(2);
    // Kind 1 samples: their own pixel, one by one (they lie on the last row or column).
    auto ownPixels = [&](std::int64_t at, unsigned mask) {
        for (; mask != 0; mask &= mask - 1) {
            const std::int64_t k = at + __builtin_ctz(mask);
            p00[k] = src[offsets[k]];
        }
    };
    if constexpr (size == 1 || size == 2) {
        const __m512i stride = _mm512_set1_epi32(rowStride);
        for (; j + 16 <= n; j += 16) {
            const __m512i o = _mm512_loadu_si512(offsets + j), kind = _mm512_loadu_si512(kinds + j);
            const __mmask16 blend = _mm512_cmpeq_epi32_mask(kind, two);
            // Bytes: 4 read from 2 before the pair, or from the pair itself in the source's first
            // two bytes (a row below follows it there).
            __m512i upperAt = o, lowerAt = _mm512_add_epi32(o, stride), upperShift = zero, lowerShift = zero;
            if constexpr (size == 1) {
                const __m512i back = _mm512_maskz_mov_epi32(_mm512_cmpge_epi32_mask(o, two), two);
                upperAt = _mm512_sub_epi32(upperAt, back);
                upperShift = _mm512_maskz_slli_epi32(0xFFFF, back, 3);
                lowerAt = _mm512_sub_epi32(lowerAt, two);
                lowerShift = _mm512_set1_epi32(16);
            }
            const __m512i upper = _mm512_maskz_srlv_epi32(0xFFFF, 
                _mm512_mask_i32gather_epi32(zero, blend, upperAt, src, static_cast<int>(size)), upperShift);
            const __m512i lower = _mm512_maskz_srlv_epi32(0xFFFF, 
                _mm512_mask_i32gather_epi32(zero, blend, lowerAt, src, static_cast<int>(size)), lowerShift);
            constexpr int bits = 8 * static_cast<int>(size);
            if constexpr (size == 1) {
                _mm512_mask_cvtepi32_storeu_epi8(p00 + j, 0xFFFF, upper);
                _mm512_mask_cvtepi32_storeu_epi8(right + j, 0xFFFF, _mm512_maskz_srli_epi32(0xFFFF, upper, bits));
                _mm512_mask_cvtepi32_storeu_epi8(down + j, 0xFFFF, lower);
                _mm512_mask_cvtepi32_storeu_epi8(diagonal + j, 0xFFFF, _mm512_maskz_srli_epi32(0xFFFF, lower, bits));
            } else {
                _mm512_mask_cvtepi32_storeu_epi16(p00 + j, 0xFFFF, upper);
                _mm512_mask_cvtepi32_storeu_epi16(right + j, 0xFFFF, _mm512_maskz_srli_epi32(0xFFFF, upper, bits));
                _mm512_mask_cvtepi32_storeu_epi16(down + j, 0xFFFF, lower);
                _mm512_mask_cvtepi32_storeu_epi16(diagonal + j, 0xFFFF, _mm512_maskz_srli_epi32(0xFFFF, lower, bits));
            }
            ownPixels(j, _mm512_cmpeq_epi32_mask(kind, _mm512_set1_epi32(1)));
        }
    } else if constexpr (size == 4) {
        const __m256i stride = _mm256_set1_epi32(rowStride);
        for (; j + 8 <= n; j += 8) {
            const __m256i o = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(offsets + j));
            const __m256i kind = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kinds + j));
            const __mmask8 blend = _mm256_cmpeq_epi32_mask(kind, _mm256_set1_epi32(2));
            const __m512i upper = _mm512_mask_i32gather_epi64(zero, blend, o, src, 4);
            const __m512i lower = _mm512_mask_i32gather_epi64(zero, blend, _mm256_add_epi32(o, stride), src, 4);
            _mm512_mask_cvtepi64_storeu_epi32(p00 + j, 0xFF, upper);
            _mm512_mask_cvtepi64_storeu_epi32(right + j, 0xFF, _mm512_maskz_srli_epi64(0xFF, upper, 32));
            _mm512_mask_cvtepi64_storeu_epi32(down + j, 0xFF, lower);
            _mm512_mask_cvtepi64_storeu_epi32(diagonal + j, 0xFF, _mm512_maskz_srli_epi64(0xFF, lower, 32));
            ownPixels(j, _mm256_cmpeq_epi32_mask(kind, _mm256_set1_epi32(1)));
        }
    }
#elif defined(__AVX2__) && !defined(__AVX512F__)
    // Pixels of 1 and 2 bytes; those of 4 are read one by one, which measured faster than the
    // AVX2 gather of their pairs (four 64-bit lanes a read).
    constexpr std::size_t size = sizeof(T);
    if constexpr (size == 1 || size == 2) {
        const __m256i two = _mm256_set1_epi32(2);
        // Kind 1 samples: their own pixel, one by one (they lie on the last row or column).
        auto ownPixels = [&](std::int64_t at, unsigned mask) {
            for (; mask != 0; mask &= mask - 1) {
                const std::int64_t k = at + __builtin_ctz(mask);
                p00[k] = src[offsets[k]];
            }
        };
        const __m256i stride = _mm256_set1_epi32(rowStride);
        // Per 128-bit half: its four lanes' first pixels, then their second ones.
        const __m256i split = size == 1 ? _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, -1, -1, -1, -1, -1, -1, -1, -1,
                                                           0, 4, 8, 12, 1, 5, 9, 13, -1, -1, -1, -1, -1, -1, -1, -1)
                                        : _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15,
                                                           0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15);
        // The pixel pairs of the eight lanes of a read, first pixels then second ones.
        auto pairs = [&](__m256i words, T* first, T* second) {
            const __m256i parts = _mm256_shuffle_epi8(words, split);
            const __m128i low = _mm256_castsi256_si128(parts), high = _mm256_extracti128_si256(parts, 1);
            if constexpr (size == 1) {
                const __m128i both = _mm_unpacklo_epi32(low, high);  // 8 first pixels, 8 second ones
                _mm_storel_epi64(reinterpret_cast<__m128i*>(first), both);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(second), _mm_unpackhi_epi64(both, both));
            } else {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(first), _mm_unpacklo_epi64(low, high));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(second), _mm_unpackhi_epi64(low, high));
            }
        };
        for (; j + 8 <= n; j += 8) {
            const __m256i o = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(offsets + j));
            const __m256i kind = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kinds + j));
            const __m256i blend = _mm256_cmpeq_epi32(kind, two);
            // Bytes: 4 read from 2 before the pair, or from the pair itself in the source's first
            // two bytes (a row below follows it there).
            __m256i upperAt = o, lowerAt = _mm256_add_epi32(o, stride), upperShift = _mm256_setzero_si256(),
                    lowerShift = _mm256_setzero_si256();
            if constexpr (size == 1) {
                const __m256i back = _mm256_and_si256(_mm256_cmpgt_epi32(o, _mm256_set1_epi32(1)), two);
                upperAt = _mm256_sub_epi32(upperAt, back);
                upperShift = _mm256_slli_epi32(back, 3);
                lowerAt = _mm256_sub_epi32(lowerAt, two);
                lowerShift = _mm256_set1_epi32(16);
            }
            const auto* base = reinterpret_cast<const int*>(src);
            const __m256i upper = _mm256_srlv_epi32(
                _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), base, upperAt, blend, static_cast<int>(size)), upperShift);
            const __m256i lower = _mm256_srlv_epi32(
                _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), base, lowerAt, blend, static_cast<int>(size)), lowerShift);
            pairs(upper, p00 + j, right + j);
            pairs(lower, down + j, diagonal + j);
            const __m256i own = _mm256_cmpeq_epi32(kind, _mm256_set1_epi32(1));
            ownPixels(j, static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(own))));
        }
    }
#endif
    bilinear_detail::GatherTaps(src, offsets + j, kinds + j, n - j, rowStride, p00 + j, right + j, down + j,
                                diagonal + j);
}

}  // namespace QZ_Korvcore_V3
