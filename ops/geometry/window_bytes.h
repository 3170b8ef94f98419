#pragma once
// 32 bytes picked from a window of 64 with AVX2, which has no byte permute across 16-byte lanes:
// each 16-byte piece of the window is read into both halves of a vector and shuffled within
// them, the bytes another piece gives cleared, and the four shuffles joined.

#if defined(__AVX2__)
#include <immintrin.h>

namespace QZ_Korvcore_V3 {

// Byte t of the result is window[index[t]] for index[t] below 64, 0 from 0xC0 up. The window's
// 64 bytes must be readable.
[[gnu::always_inline]] inline __m256i WindowBytes(const unsigned char* window, __m256i index) {
    __m256i r = _mm256_setzero_si256();
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
        const __m256i piece = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(window + 16 * k)));
        // index - 16k + 0x70 keeps the low four bits of the bytes this piece gives and sets the
        // top bit, which the shuffle reads as 0, of all others (saturating at 0xFF).
        const __m256i lanes = _mm256_adds_epu8(_mm256_sub_epi8(index, _mm256_set1_epi8(static_cast<char>(16 * k))),
                                               _mm256_set1_epi8(0x70));
        r = _mm256_or_si256(r, _mm256_shuffle_epi8(piece, lanes));
    }
    return r;
}

}  // namespace QZ_Korvcore_V3
#endif
