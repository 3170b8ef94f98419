#pragma once
// Copies of the runs a cyclic shift is made of: two per row, each a few hundred bytes in a small
// image. They are copied inline in 64-byte vectors, since a memmove call for each run made a
// 512 x 512 Byte quadrant swap two thirds slower than one memcpy of the image (measured).
// The stores of a result too large for the caches stream past them, from the run's first 64-byte
// boundary to its last, so the destination's lines are not read from memory first.

#include <cstdint>
#include <cstring>

#if defined(__AVX512F__)
#include <immintrin.h>
#define KORV_RUN_COPY_VECTORS 1
#endif

namespace QZ_Korvcore_V3::run_copy {

// to[0, bytes) = from[0, bytes); the two do not overlap. A streamed copy leaves its stores
// unordered with later ones: the caller ends with Fence() before anything else reads them.
template <bool kStream>
inline void CopyRun(void* toBytes, const void* fromBytes, std::int64_t bytes) {
    auto* to = static_cast<char*>(toBytes);
    const auto* from = static_cast<const char*>(fromBytes);
#ifdef KORV_RUN_COPY_VECTORS
    if (bytes >= 64) {
        // The bytes before the first 64-byte boundary of the destination, the whole lines from
        // there on, and the last bytes; streamed lines are never also written by a plain store.
        const auto toLine = static_cast<std::int64_t>(64 - reinterpret_cast<std::uintptr_t>(to) % 64);
        std::int64_t o = toLine % 64;
        if constexpr (kStream) {
            std::memcpy(to, from, static_cast<std::size_t>(o));
        } else {
            _mm512_storeu_si512(to, _mm512_loadu_si512(from));
            o = toLine;
        }
        for (; o + 64 <= bytes; o += 64) {
            const __m512i v = _mm512_loadu_si512(from + o);
            if constexpr (kStream) _mm512_stream_si512(reinterpret_cast<__m512i*>(to + o), v);
            else _mm512_store_si512(to + o, v);
        }
        if constexpr (kStream) std::memcpy(to + o, from + o, static_cast<std::size_t>(bytes - o));
        else _mm512_storeu_si512(to + bytes - 64, _mm512_loadu_si512(from + bytes - 64));
        return;
    }
#endif
    std::memcpy(to, from, static_cast<std::size_t>(bytes));
}

// Makes streamed stores visible to other threads.
inline void Fence() {
#ifdef KORV_RUN_COPY_VECTORS
    _mm_sfence();
#endif
}

}  // namespace QZ_Korvcore_V3::run_copy
