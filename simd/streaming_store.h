#pragma once
// Writing a result too large for the caches. Plain code, includable anywhere: WriteStreaming
// makes the blocks in place; simd/streaming_store-inl.h has the per-target form that, on the
// targets with 512-bit vectors, makes each block in a small buffer that stays in the first-level
// cache and then stores it past the caches (non-temporal stores), so the lines of the destination
// are not read from memory first only to be overwritten. The bytes written are the same; only
// their way to memory differs.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include <xmmintrin.h>

namespace QZ_Korvcore_V3 {

// Results of at least this many bytes (in a whole image) are written past the caches: smaller
// ones are likely to be read again from the cache by the next operation.
inline constexpr std::int64_t kStreamingBytes = std::int64_t{16} << 20;

// f(std::true_type) when streamed, else f(std::false_type): the store kind is fixed in the loop.
template <class F>
inline void WithStores(bool streamed, F&& f) {
    if (streamed) {
        std::forward<F>(f)(std::true_type{});
        // Other threads may read the result once the loop ends.
        _mm_sfence();
    } else {
        std::forward<F>(f)(std::false_type{});
    }
}

// fill(out, begin, count) writes the elements [begin, begin + count) of the result to
// out[0 .. count); WriteStreaming places them at to[begin ..].
template <class D, class Fill>
void WriteStreaming(D* to, std::int64_t n, Fill&& fill) {
    fill(to, std::int64_t{0}, n);
}

}  // namespace QZ_Korvcore_V3
