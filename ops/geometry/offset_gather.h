#pragma once
// The reads of a nearest-pixel remap: out[j] = from[offsets[j]], or `fill` where the offset is
// negative. Pixels of 1, 2, 4 or 8 bytes are read 16 (8) lanes at a time by the processor's
// gather where it has one; a plain read per pixel otherwise.

#include <cstdint>
#include <cstring>

#if defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512VL__)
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
