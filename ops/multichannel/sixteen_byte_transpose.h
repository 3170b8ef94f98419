#pragma once
// The transposition of pixels of 16 bytes, 4 x 4 of them at a time in four 512-bit registers:
// each tile reads four source lines and writes four destination lines whole (rows that start on
// a line), where single-pixel moves touch each line four times, far apart in time.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/base/streaming_store.h"

#if defined(__AVX512F__)
#include <immintrin.h>
#endif

namespace QZ_Korvcore_V3::sixteen_byte_transpose {

// GCC 12 takes the undefined pass-through inside _mm512_shuffle_i64x2 for a use of an
// uninitialised value; every lane of its result comes from the sources.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// Strides in bytes.
inline void Transpose(const unsigned char* from, std::int64_t srcStride, std::int32_t height, std::int32_t width,
                      unsigned char* to, std::int64_t destStride) {
    constexpr std::int64_t kSize = 16;
    auto copyPixel = [&](std::int64_t c, std::int64_t r) {
        std::memcpy(to + c * destStride + r * kSize, from + r * srcStride + c * kSize, kSize);
    };
    // Source rows walked per group of four destination rows; their lines stay in the second-level
    // cache for the next group, whose pixels share them.
    constexpr std::int64_t kBand = 512;
#if defined(__AVX512F__)
    // A result larger than the caches whose tiles start on lines is stored past them.
    const bool streamed = std::int64_t{height} * width * kSize >= kStreamingBytes &&
                          reinterpret_cast<std::uintptr_t>(to) % 64 == 0 && destStride % 64 == 0;
#endif
    for (std::int64_t r0 = 0; r0 < height; r0 += kBand) {
        const std::int64_t r1 = std::min<std::int64_t>(height, r0 + kBand), tiled = r0 + (r1 - r0) / 4 * 4;
        std::int64_t c = 0;
#if defined(__AVX512F__)
        for (; c + 4 <= width; c += 4) {
            for (std::int64_t r = r0; r < tiled; r += 4) {
                const unsigned char* in = from + r * srcStride + c * kSize;
                const __m512i a0 = _mm512_loadu_si512(in), a1 = _mm512_loadu_si512(in + srcStride),
                              a2 = _mm512_loadu_si512(in + 2 * srcStride), a3 = _mm512_loadu_si512(in + 3 * srcStride);
                // Pixel pairs of two rows side by side, then every fourth pixel of those.
                const __m512i t0 = _mm512_shuffle_i64x2(a0, a1, 0x44), t1 = _mm512_shuffle_i64x2(a0, a1, 0xEE),
                              t2 = _mm512_shuffle_i64x2(a2, a3, 0x44), t3 = _mm512_shuffle_i64x2(a2, a3, 0xEE);
                const __m512i out[4] = {_mm512_shuffle_i64x2(t0, t2, 0x88), _mm512_shuffle_i64x2(t0, t2, 0xDD),
                                        _mm512_shuffle_i64x2(t1, t3, 0x88), _mm512_shuffle_i64x2(t1, t3, 0xDD)};
                unsigned char* o = to + c * destStride + r * kSize;
                for (int k = 0; k < 4; ++k) {
                    if (streamed) _mm512_stream_si512(reinterpret_cast<__m512i*>(o + k * destStride), out[k]);
                    else _mm512_storeu_si512(o + k * destStride, out[k]);
                }
            }
            for (std::int64_t k = c; k < c + 4; ++k)
                for (std::int64_t r = tiled; r < r1; ++r) copyPixel(k, r);
        }
#endif
        for (; c < width; ++c)
            for (std::int64_t r = r0; r < r1; ++r) copyPixel(c, r);
    }
#if defined(__AVX512F__)
    // Other threads may read the result once the transposition ends.
    if (streamed) _mm_sfence();
#endif
}
#pragma GCC diagnostic pop

}  // namespace QZ_Korvcore_V3::sixteen_byte_transpose
