#pragma once
// Writing a result too large for the caches: each block is made in a small buffer that stays in
// the first-level cache and then stored past the caches (non-temporal stores), so the lines of
// the destination are not read from memory first only to be overwritten. The bytes written are
// the same; only their way to memory differs. Without 512-bit vectors the blocks are made in
// place.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include <xmmintrin.h>

#if defined(__AVX512F__)
#include <immintrin.h>
#define KORV_STREAMING_STORE 1
#endif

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
#ifdef KORV_STREAMING_STORE
    // A block is a whole number of 64-byte lines and of elements (about 4 KB).
    constexpr std::int64_t kSize = static_cast<std::int64_t>(sizeof(D));
    constexpr std::int64_t kBlock = 64 * (kSize <= 64 ? 64 / kSize : 1);
    constexpr std::int64_t kBlockBytes = kBlock * kSize;
    // The elements before the first 64-byte boundary are written in place; a destination whose
    // elements never meet one is written in place whole.
    const auto address = reinterpret_cast<std::uintptr_t>(to);
    std::int64_t i = 0;
    while (i < 64 && (address + static_cast<std::uintptr_t>(i * kSize)) % 64 != 0) ++i;
    if (i == 64 || i >= n) return fill(to, std::int64_t{0}, n);
    if (i > 0) fill(to, std::int64_t{0}, i);
    alignas(64) D block[kBlock];
    for (; i + kBlock <= n; i += kBlock) {
        fill(block, i, kBlock);
        auto* out = reinterpret_cast<char*>(to + i);
        const auto* in = reinterpret_cast<const char*>(block);
        for (std::int64_t k = 0; k < kBlockBytes; k += 64)
            _mm512_stream_si512(reinterpret_cast<__m512i*>(out + k), _mm512_load_si512(in + k));
    }
    // Other threads may read the result once the loop ends: the streamed stores are made
    // visible first.
    _mm_sfence();
    if (i < n) fill(to + i, i, n - i);
#else
    fill(to, std::int64_t{0}, n);
#endif
}

}  // namespace QZ_Korvcore_V3
