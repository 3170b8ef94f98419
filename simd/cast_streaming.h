#pragma once
// The plain-cast rule of cast_kernel.h for results too large for the caches: each 64-byte line
// of the result is made in registers and stored past the caches, so its line is never read from
// memory first; a buffer in the first-level cache (streaming_store.h) made the narrowing
// conversions slower than plain stores. Widening from bytes makes its lines in registers the
// same way, one pass through the first-level cache fewer than the buffer; widening from 16 bits
// and more is faster past the caches than with its whole lines stored in place, on one thread
// too. A narrowing conversion whose source lies off the 64-byte boundaries reads whole
// aligned source vectors and shifts them into place. With AVX2 the lines are 32 bytes.

#include <cstdint>
#include <type_traits>

#include "simd/cast_kernel.h"
#include "simd/cast_lines.h"

#ifdef KORV_CAST_LINES
#include <immintrin.h>
#define KORV_CAST_STREAMING 1
#elif defined(KORV_CAST_LINES_AVX2)
#define KORV_CAST_STREAMING_AVX2 1
#endif

namespace QZ_Korvcore_V3 {

// True where CastRangeStreaming makes the result's lines in registers: two different ordinal
// types other than the two byte types (between those the plain loop ran as fast), on a
// processor with 512-bit vectors or AVX2.
template <class S, class D>
inline constexpr bool kCastLines =
#if defined(KORV_CAST_STREAMING) || defined(KORV_CAST_STREAMING_AVX2)
    !std::is_same_v<S, D> && sizeof(S) + sizeof(D) > 2;
#else
    false;
#endif

namespace cast_detail {

#ifdef KORV_CAST_STREAMING
#ifdef KORV_CAST_BYTE_PERMUTE
// The 64 source bytes at p, p `shift` (1 to 63) bytes past a 64-byte boundary, from the two
// aligned vectors they lie in, not a load across two cache lines in every vector. Both aligned
// vectors are read whole, so they must lie inside the source.
struct Shifted {
    explicit Shifted(std::uintptr_t bytes) : shift(bytes) {
        alignas(64) std::uint8_t next[64];
        for (int k = 0; k < 64; ++k) next[k] = static_cast<std::uint8_t>(k + static_cast<int>(bytes));
        index = _mm512_load_si512(next);
    }
    __m512i operator()(const void* p) const {
        const char* line = static_cast<const char*>(p) - shift;
        return _mm512_permutex2var_epi8(_mm512_load_si512(line), index, _mm512_load_si512(line + 64));
    }
    std::uintptr_t shift;
    __m512i index;
};
#endif

// The whole lines of `to` from element i (on a 64-byte boundary) on; returns the first element
// after them.
template <class S, class D, class Load = Unaligned>
inline std::int64_t Lines(const S* from, D* to, std::int64_t i, std::int64_t n, Load load = {}) {
    constexpr std::int64_t kLine = 64 / sizeof(D);
    for (; i + kLine <= n; i += kLine)
        _mm512_stream_si512(reinterpret_cast<__m512i*>(to + i), Line<S, D>(from + i, load));
    return i;
}

// Lines as above; a target no wider than a source that lies off the 64-byte boundaries reads
// whole aligned source vectors, from the second line to the last whose vectors lie inside the
// source.
template <class S, class D>
inline std::int64_t AllLines(const S* from, D* to, std::int64_t i, std::int64_t n) {
#ifdef KORV_CAST_BYTE_PERMUTE
    if constexpr (sizeof(D) <= sizeof(S)) {
        constexpr std::int64_t kLine = 64 / sizeof(D);
        constexpr auto kSize = static_cast<std::int64_t>(sizeof(S));
        const auto shift = reinterpret_cast<std::uintptr_t>(from + i) % 64;
        if (shift != 0 && i + 2 * kLine <= n) {
            // The line at j reads up to 64 - shift bytes past its own last source value.
            const std::int64_t inside = n - (64 - static_cast<std::int64_t>(shift) + kSize - 1) / kSize;
            i = Lines(from, to, i, i + kLine);
            i = Lines(from, to, i, inside, Shifted(shift));
        }
    }
#endif
    return Lines(from, to, i, n);
}
#endif

}  // namespace cast_detail

// to[i] = CastLane<D>(from[i]) for i in [0, n); from and to do not overlap. Where
// kCastLines<S, D> holds, the whole 64-byte lines of `to` are made in registers and written
// past the caches; other pairs are written plainly.
template <class S, class D>
inline void CastRangeStreaming(const S* from, D* to, std::int64_t n) {
#ifdef KORV_CAST_STREAMING
    if constexpr (kCastLines<S, D>) {
        constexpr std::int64_t kLine = 64 / sizeof(D);
        // The elements before the first 64-byte boundary are written in place; a target whose
        // elements never meet one, or too short for a whole line, is written in place whole.
        const auto address = reinterpret_cast<std::uintptr_t>(to);
        std::int64_t i = 0;
        while (i < kLine && (address + static_cast<std::uintptr_t>(i) * sizeof(D)) % 64 != 0) ++i;
        if (i == kLine || i + kLine > n) return CastRange(from, to, n);
        CastRange(from, to, i);
        i = cast_detail::AllLines(from, to, i, n);
        // Other threads may read the result once the loop ends: the streamed stores are made
        // visible first.
        _mm_sfence();
        return CastRange(from + i, to + i, n - i);
    }
#elif defined(KORV_CAST_STREAMING_AVX2)
    if constexpr (kCastLines<S, D>) {
        // 32-byte lines of the result made in registers and stored past the caches, from the
        // first 32-byte boundary on: faster than the widening stored in place.
        constexpr std::int64_t kLine = 32 / sizeof(D);
        const auto address = reinterpret_cast<std::uintptr_t>(to);
        std::int64_t i = 0;
        while (i < kLine && (address + static_cast<std::uintptr_t>(i) * sizeof(D)) % 32 != 0) ++i;
        if (i == kLine || i + kLine > n) return CastRange(from, to, n);
        CastRange(from, to, i);
        for (; i + kLine <= n; i += kLine)
            _mm256_stream_si256(reinterpret_cast<__m256i*>(to + i), cast_detail::Line32<S, D>(from + i));
        // Other threads may read the result once the loop ends: the streamed stores are made
        // visible first.
        _mm_sfence();
        return CastRange(from + i, to + i, n - i);
    }
#endif
    CastRange(from, to, n);
}

}  // namespace QZ_Korvcore_V3
