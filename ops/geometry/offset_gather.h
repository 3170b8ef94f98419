#pragma once
// The reads of a nearest-pixel remap: out[j] = from[offsets[j]], or `fill` where the offset is
// negative. Pixels of 1, 2, 4 or 8 bytes are read by the processor's gather where it has one (16
// (8) lanes at a time with AVX-512, 8 (4) with AVX2); a plain read per pixel otherwise.

#include <cstdint>
#include <cstring>

#if (defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512VL__)) || defined(__AVX2__)
#include <immintrin.h>
#endif

namespace QZ_Korvcore_V3 {

// wideReads: every pixel an offset names is followed in the source by at least 4 bytes less one
// pixel (pixels of 1 or 2 bytes are read as 4: their lane takes the low bytes). A lane with a
// negative offset reads nothing.
template <class T>
void GatherPixels(const T* __restrict from, const std::int32_t* __restrict offsets, std::int64_t n, T fill,
                  bool wideReads, T* __restrict out) {
    std::int64_t j = 0;
#if defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512VL__)
    constexpr std::size_t size = sizeof(T);
    if constexpr (size == 1 || size == 2 || size == 4) {
        if (wideReads || size == 4) {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &fill, size);
            const __m512i fills = _mm512_set1_epi32(static_cast<int>(bits));
            for (; j + 16 <= n; j += 16) {
                const __m512i o = _mm512_loadu_si512(offsets + j);
                const __mmask16 inside = _mm512_cmpge_epi32_mask(o, _mm512_setzero_si512());
                const __m512i v = _mm512_mask_i32gather_epi32(fills, inside, o, from, static_cast<int>(size));
                // The narrowing stores keep each lane's low bytes.
                if constexpr (size == 1) _mm512_mask_cvtepi32_storeu_epi8(out + j, 0xFFFF, v);
                else if constexpr (size == 2) _mm512_mask_cvtepi32_storeu_epi16(out + j, 0xFFFF, v);
                else _mm512_storeu_si512(out + j, v);
            }
        }
    } else if constexpr (size == 8) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &fill, size);
        const __m512i fills = _mm512_set1_epi64(static_cast<long long>(bits));
        for (; j + 8 <= n; j += 8) {
            const __m256i o = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(offsets + j));
            const __mmask8 inside = _mm256_cmpge_epi32_mask(o, _mm256_setzero_si256());
            _mm512_storeu_si512(out + j, _mm512_mask_i32gather_epi64(fills, inside, o, from, 8));
        }
    }
#elif defined(__AVX2__) && !defined(__AVX512F__)
    // Eight lanes a gather; the lanes' low bytes are packed and stored as the 8 or 16 bytes of
    // the eight pixels.
    constexpr std::size_t size = sizeof(T);
    if constexpr (size == 1 || size == 2 || size == 4) {
        if (wideReads || size == 4) {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &fill, size);
            const __m256i fills = _mm256_set1_epi32(static_cast<int>(bits)), none = _mm256_set1_epi32(-1);
            // Per 128-bit half, its four lanes' low bytes (words) first.
            const __m256i pack = size == 1 ? _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                              0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)
                                           : _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1,
                                                              0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
            for (; j + 8 <= n; j += 8) {
                const __m256i o = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(offsets + j));
                const __m256i inside = _mm256_cmpgt_epi32(o, none);
                const __m256i v = _mm256_mask_i32gather_epi32(fills, reinterpret_cast<const int*>(from), o, inside,
                                                              static_cast<int>(size));
                if constexpr (size == 4) {
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), v);
                    continue;
                }
                const __m256i packed = _mm256_shuffle_epi8(v, pack);
                const __m128i low = _mm256_castsi256_si128(packed), high = _mm256_extracti128_si256(packed, 1);
                if constexpr (size == 1) _mm_storel_epi64(reinterpret_cast<__m128i*>(out + j), _mm_unpacklo_epi32(low, high));
                else _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm_unpacklo_epi64(low, high));
            }
        }
    } else if constexpr (size == 8) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &fill, size);
        const __m256i fills = _mm256_set1_epi64x(static_cast<long long>(bits));
        for (; j + 4 <= n; j += 4) {
            const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(offsets + j));
            const __m256i inside = _mm256_cvtepi32_epi64(_mm_cmpgt_epi32(o, _mm_set1_epi32(-1)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j),
                                _mm256_mask_i32gather_epi64(fills, reinterpret_cast<const long long*>(from), o, inside, 8));
        }
    }
#else
    (void)wideReads;
#endif
    for (; j < n; ++j) {
        const std::int32_t o = offsets[j];
        const T p = from[o < 0 ? 0 : o];
        out[j] = o < 0 ? fill : p;
    }
}

}  // namespace QZ_Korvcore_V3
