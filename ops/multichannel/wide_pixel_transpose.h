#pragma once
// The transposition of pixels of 12 or 16 bytes, 4 x 4 of them at a time in four 512-bit
// registers: each tile reads four source runs and writes four destination runs of four pixels,
// where single-pixel moves touch each line several times, far apart in time. Pixels of 16 bytes
// fill whole lines (rows that start on one).

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "simd/streaming_store.h"

#if defined(__AVX512F__)
#include <immintrin.h>
#endif

namespace QZ_Korvcore_V3::wide_pixel_transpose {

#if defined(__AVX512F__)
// GCC 12 takes the undefined pass-through inside _mm512_shuffle_i64x2 for a use of an
// uninitialised value; every lane of its result comes from the sources.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// Four rows of four 16-byte pixels into four columns: pixel pairs of two rows side by side, then
// every other pair of those.
inline void TileOfSixteen(const __m512i (&a)[4], __m512i (&out)[4]) {
    const __m512i t0 = _mm512_shuffle_i64x2(a[0], a[1], 0x44), t1 = _mm512_shuffle_i64x2(a[0], a[1], 0xEE),
                  t2 = _mm512_shuffle_i64x2(a[2], a[3], 0x44), t3 = _mm512_shuffle_i64x2(a[2], a[3], 0xEE);
    out[0] = _mm512_shuffle_i64x2(t0, t2, 0x88);
    out[1] = _mm512_shuffle_i64x2(t0, t2, 0xDD);
    out[2] = _mm512_shuffle_i64x2(t1, t3, 0x88);
    out[3] = _mm512_shuffle_i64x2(t1, t3, 0xDD);
}
#pragma GCC diagnostic pop

// The same for 12-byte pixels held in the low 48 bytes: column c takes words 3c..3c+2 of each
// row, rows 0 and 1 through one two-source permute, rows 2 and 3 through another.
struct TwelvePermutes {
    std::uint32_t index[4][16];
};
constexpr TwelvePermutes MakeTwelvePermutes() {
    TwelvePermutes t{};
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 12; ++k) t.index[c][k] = static_cast<std::uint32_t>(k % 6 / 3 * 16 + 3 * c + k % 3);
    return t;
}
inline constexpr TwelvePermutes kTwelvePermutes = MakeTwelvePermutes();

inline void TileOfTwelve(const __m512i (&a)[4], __m512i (&out)[4]) {
    for (int c = 0; c < 4; ++c) {
        const __m512i index = _mm512_loadu_si512(kTwelvePermutes.index[c]);
        out[c] = _mm512_mask_blend_epi32(0x0FC0, _mm512_permutex2var_epi32(a[0], index, a[1]),
                                         _mm512_permutex2var_epi32(a[2], index, a[3]));
    }
}
#endif

// kSize (12 or 16) byte pixels; strides in bytes.
template <int kSize>
void Transpose(const unsigned char* from, std::int64_t srcStride, std::int32_t height, std::int32_t width,
               unsigned char* to, std::int64_t destStride) {
    static_assert(kSize == 12 || kSize == 16);
    auto copyPixel = [&](std::int64_t c, std::int64_t r) {
        std::memcpy(to + c * destStride + r * kSize, from + r * srcStride + c * kSize, kSize);
    };
    // Source rows walked per group of four destination rows; their lines stay in the second-level
    // cache for the next group, whose pixels share them.
    constexpr std::int64_t kBand = 512;
#if defined(__AVX512F__)
    // Four pixels of 12 bytes are the low 12 words of a vector.
    constexpr __mmask16 kRun = kSize == 16 ? 0xFFFF : 0x0FFF;
    // A result larger than the caches whose tiles start on lines is stored past them.
    const bool streamed = kSize == 16 && std::int64_t{height} * width * kSize >= kStreamingBytes &&
                          reinterpret_cast<std::uintptr_t>(to) % 64 == 0 && destStride % 64 == 0;
#endif
    for (std::int64_t r0 = 0; r0 < height; r0 += kBand) {
        const std::int64_t r1 = std::min<std::int64_t>(height, r0 + kBand);
        std::int64_t c = 0;
#if defined(__AVX512F__)
        const std::int64_t tiled = r0 + (r1 - r0) / 4 * 4;
        for (; c + 4 <= width; c += 4) {
            for (std::int64_t r = r0; r < tiled; r += 4) {
                const unsigned char* in = from + r * srcStride + c * kSize;
                __m512i a[4], out[4];
                for (int k = 0; k < 4; ++k) a[k] = _mm512_maskz_loadu_epi32(kRun, in + k * srcStride);
                if constexpr (kSize == 16) TileOfSixteen(a, out);
                else TileOfTwelve(a, out);
                unsigned char* o = to + c * destStride + r * kSize;
                for (int k = 0; k < 4; ++k) {
                    if (streamed) _mm512_stream_si512(reinterpret_cast<__m512i*>(o + k * destStride), out[k]);
                    else _mm512_mask_storeu_epi32(o + k * destStride, kRun, out[k]);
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

}  // namespace QZ_Korvcore_V3::wide_pixel_transpose
