#pragma once
// Pixels of three 16-bit channels to and from one plane per channel with 256-bit byte shuffles,
// where the processor has AVX2 but no 512-bit permutes (the compiler's loops over 6-byte pixels
// store one value at a time). Sixteen pixels are three vectors of values and one vector of each
// plane. A byte shuffle stays within a 128-bit lane; the eight values of each lane (values 8c to
// 8c + 7, c = 0 .. 5, of the sixteen pixels) come from the low halves of the planes for c < 3 and
// from their high halves after, so each side first puts the halves a lane needs into it.

#include <array>
#include <cstdint>
#include <type_traits>

#include "simd/streaming_store.h"

#if defined(__AVX2__) && !defined(__AVX512BW__)
#include <immintrin.h>
#define KORV_WORD_PLANES_AVX2 1
#endif

namespace QZ_Korvcore_V3::word_planes {

#ifdef KORV_WORD_PLANES_AVX2
namespace detail {

// Byte shuffle masks, [result][source] as 32 bytes; 0x80 clears a byte.
using Masks = std::array<std::array<std::array<std::uint8_t, 32>, 3>, 3>;

// Interleave: result vector k, lane l holds values 16k + 8l + e (e < 8), pixel (16k + 8l + e) / 3,
// channel (16k + 8l + e) % 3, from plane `channel` at element pixel - 8 * half, half = (2k + l) / 3.
constexpr Masks InterleaveMasks() {
    Masks m{};
    for (int k = 0; k < 3; ++k)
        for (int b = 0; b < 3; ++b)
            for (int l = 0; l < 2; ++l)
                for (int e = 0; e < 8; ++e) {
                    const int value = 16 * k + 8 * l + e, pixel = value / 3, half = (2 * k + l) / 3;
                    const bool mine = value % 3 == b;
                    const int element = pixel - 8 * half;
                    m[k][b][16 * l + 2 * e] = mine ? static_cast<std::uint8_t>(2 * element) : 0x80;
                    m[k][b][16 * l + 2 * e + 1] = mine ? static_cast<std::uint8_t>(2 * element + 1) : 0x80;
                }
    return m;
}

// Split: plane b, lane l, element e is pixel 8l + e, value 3 (8l + e) + b of lane value chunk
// c = 3l + s, s = (3e + b) / 8, at position (3e + b) % 8; source s holds chunks s and s + 3.
constexpr Masks SplitMasks() {
    Masks m{};
    for (int b = 0; b < 3; ++b)
        for (int s = 0; s < 3; ++s)
            for (int l = 0; l < 2; ++l)
                for (int e = 0; e < 8; ++e) {
                    const bool mine = (3 * e + b) / 8 == s;
                    const int at = (3 * e + b) % 8;
                    m[b][s][16 * l + 2 * e] = mine ? static_cast<std::uint8_t>(2 * at) : 0x80;
                    m[b][s][16 * l + 2 * e + 1] = mine ? static_cast<std::uint8_t>(2 * at + 1) : 0x80;
                }
    return m;
}

inline constexpr Masks kInterleave = InterleaveMasks();
inline constexpr Masks kSplit = SplitMasks();

inline __m256i Mask(const std::array<std::uint8_t, 32>& m) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m.data()));
}
inline __m256i Load(const std::int16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
template <bool kStreamed>
inline void Store(std::int16_t* p, __m256i v) {
    if constexpr (kStreamed) _mm256_stream_si256(reinterpret_cast<__m256i*>(p), v);
    else _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}
inline bool Aligned(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % 32 == 0; }


}  // namespace detail
#endif

// to[3 i + b] = planes[b][i] for whole runs of sixteen pixels; the pixels done (0 without AVX2,
// or with 512-bit permutes, which band_shuffle takes). A result too large for the caches is
// stored past them, as band_shuffle does.
inline std::int64_t Interleave([[maybe_unused]] const std::int16_t* const (&planes)[3],
                               [[maybe_unused]] std::int16_t* to, [[maybe_unused]] std::int64_t n) {
    std::int64_t i = 0;
#ifdef KORV_WORD_PLANES_AVX2
    using namespace detail;
    // The result vector k, lane l from half (2k + l) / 3 of each plane.
    auto result = [](const __m256i (&source)[3], int k) {
        __m256i r = _mm256_shuffle_epi8(source[0], Mask(kInterleave[k][0]));
        r = _mm256_or_si256(r, _mm256_shuffle_epi8(source[1], Mask(kInterleave[k][1])));
        return _mm256_or_si256(r, _mm256_shuffle_epi8(source[2], Mask(kInterleave[k][2])));
    };
    const bool streamed = n * 6 >= kStreamingBytes && Aligned(to);
    WithStores(streamed, [&](auto kind) {
        constexpr bool kStreamed = decltype(kind)::value;
        for (; i + 16 <= n; i += 16) {
            const __m256i asLoaded[3] = {Load(planes[0] + i), Load(planes[1] + i), Load(planes[2] + i)};
            const __m256i lowHalves[3] = {_mm256_permute4x64_epi64(asLoaded[0], 0x44),
                                          _mm256_permute4x64_epi64(asLoaded[1], 0x44),
                                          _mm256_permute4x64_epi64(asLoaded[2], 0x44)};
            const __m256i highHalves[3] = {_mm256_permute4x64_epi64(asLoaded[0], 0xEE),
                                           _mm256_permute4x64_epi64(asLoaded[1], 0xEE),
                                           _mm256_permute4x64_epi64(asLoaded[2], 0xEE)};
            Store<kStreamed>(to + 3 * i, result(lowHalves, 0));
            Store<kStreamed>(to + 3 * i + 16, result(asLoaded, 1));
            Store<kStreamed>(to + 3 * i + 32, result(highHalves, 2));
        }
    });
#endif
    return i;
}

// planes[b][i] = from[3 i + b] for whole runs of sixteen pixels, into three separate planes; the
// pixels done (0 without AVX2, or with 512-bit permutes). Always stored in place: three planes
// streamed past the caches, half a line each per step, measured slower than the plain stores.
inline std::int64_t Split([[maybe_unused]] const std::int16_t* from, [[maybe_unused]] std::int16_t* const (&planes)[3],
                          [[maybe_unused]] std::int64_t n) {
    std::int64_t i = 0;
#ifdef KORV_WORD_PLANES_AVX2
    using namespace detail;
    for (; i + 16 <= n; i += 16) {
        const __m256i v0 = Load(from + 3 * i), v1 = Load(from + 3 * i + 16), v2 = Load(from + 3 * i + 32);
        // Chunks 0 and 3, 1 and 4, 2 and 5 side by side.
        const __m256i s0 = _mm256_blend_epi32(v0, v1, 0xF0), s1 = _mm256_permute2x128_si256(v0, v2, 0x21);
        const __m256i s2 = _mm256_blend_epi32(v1, v2, 0xF0);
#pragma GCC unroll 3
        for (int b = 0; b < 3; ++b) {
            __m256i r = _mm256_shuffle_epi8(s0, Mask(kSplit[b][0]));
            r = _mm256_or_si256(r, _mm256_shuffle_epi8(s1, Mask(kSplit[b][1])));
            Store<false>(planes[b] + i, _mm256_or_si256(r, _mm256_shuffle_epi8(s2, Mask(kSplit[b][2]))));
        }
    }
#endif
    return i;
}

}  // namespace QZ_Korvcore_V3::word_planes
