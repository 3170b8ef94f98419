#pragma once
// Copies of the runs a cyclic shift is made of: two per row. The runs of a result too large for
// the caches are stored past them (non-temporal stores), from the run's first 64-byte boundary
// to its last, so the destination's lines are not read from memory first. Smaller results are
// likely read again from the cache: their runs are copied in 64-byte vectors inline, the last
// part under a mask, not by a memcpy call per run nor with a last vector overlapping the one
// before (as memcpy ends a run).

#include <cstdint>
#include <cstring>

#if defined(__AVX512F__)
#include <immintrin.h>
#define KORV_RUN_COPY_STREAMING 1
#elif defined(__AVX2__)
#include <immintrin.h>
#define KORV_RUN_COPY_STREAMING_AVX2 1
#endif
#if defined(__AVX512F__) && defined(__AVX512BW__) && defined(__BMI2__)
#define KORV_RUN_COPY_VECTORS 1
#endif

namespace QZ_Korvcore_V3::run_copy {

#if defined(KORV_RUN_COPY_STREAMING)
// One 64-byte line stored past the caches; `to` is on a line boundary.
inline void StreamLine(char* to, const char* from) {
    _mm512_stream_si512(reinterpret_cast<__m512i*>(to), _mm512_loadu_si512(from));
}
#elif defined(KORV_RUN_COPY_STREAMING_AVX2)
// One 64-byte line stored past the caches by two 32-byte stores; `to` is on a line boundary.
inline void StreamLine(char* to, const char* from) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32));
    _mm256_stream_si256(reinterpret_cast<__m256i*>(to), low);
    _mm256_stream_si256(reinterpret_cast<__m256i*>(to + 32), high);
}
#endif

// to[0, bytes) = from[0, bytes); the two do not overlap. A streamed copy leaves its stores
// unordered with later ones: the caller ends with Fence() before anything else reads them.
template <bool kStream>
inline void CopyRun(void* toBytes, const void* fromBytes, std::int64_t bytes) {
#if defined(KORV_RUN_COPY_STREAMING) || defined(KORV_RUN_COPY_STREAMING_AVX2)
    if constexpr (kStream) {
        auto* to = static_cast<char*>(toBytes);
        const auto* from = static_cast<const char*>(fromBytes);
        // The bytes before the first 64-byte boundary, the whole lines from there on, the rest;
        // a streamed line is never also written by a plain store.
        std::int64_t o = static_cast<std::int64_t>((64 - reinterpret_cast<std::uintptr_t>(to) % 64) % 64);
        if (o >= bytes) return (void)std::memcpy(to, from, static_cast<std::size_t>(bytes));
        std::memcpy(to, from, static_cast<std::size_t>(o));
        for (; o + 64 <= bytes; o += 64) StreamLine(to + o, from + o);
        std::memcpy(to + o, from + o, static_cast<std::size_t>(bytes - o));
        return;
    }
#endif
#ifdef KORV_RUN_COPY_VECTORS
    auto* to = static_cast<char*>(toBytes);
    const auto* from = static_cast<const char*>(fromBytes);
    std::int64_t o = 0;
    for (; o + 64 <= bytes; o += 64) _mm512_storeu_si512(to + o, _mm512_loadu_si512(from + o));
    if (o < bytes) {
        const __mmask64 lanes = _bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(bytes - o));
        _mm512_mask_storeu_epi8(to + o, lanes, _mm512_maskz_loadu_epi8(lanes, from + o));
    }
#else
    std::memcpy(toBytes, fromBytes, static_cast<std::size_t>(bytes));
#endif
}

// Makes streamed stores visible to other threads.
inline void Fence() {
#if defined(KORV_RUN_COPY_STREAMING) || defined(KORV_RUN_COPY_STREAMING_AVX2)
    _mm_sfence();
#endif
}

}  // namespace QZ_Korvcore_V3::run_copy
