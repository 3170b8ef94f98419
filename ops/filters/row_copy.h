#pragma once
// Rows of pixels copied by a loop of vector loads and stores. The C library moves a block of
// about 2 KiB or more with the processor's string move, which on some processors is far slower
// when the destination lies a few words past the source's place in a cache line; below that size
// its vector loop is slower than this one for the framed rows' misaligned destinations.
// GCC turns a plain copy loop into a call of the library's copy; one of intrinsic loads and
// stores it leaves as it is.

#include <algorithm>
#include <cstdint>
#include <type_traits>

#if defined(__AVX2__) || defined(__SSE2__)
#include <immintrin.h>
#endif

namespace QZ_Korvcore_V3::row_copy {

// to[0 .. n) = from[0 .. n), converted to D where the types differ; the two do not overlap.
template <class S, class D>
inline void CopyRow(const S* from, std::int64_t n, D* to) {
    if constexpr (std::is_same_v<S, D>) {
        const auto* src = reinterpret_cast<const unsigned char*>(from);
        auto* dst = reinterpret_cast<unsigned char*>(to);
        const std::int64_t bytes = n * static_cast<std::int64_t>(sizeof(S));
#if defined(__AVX2__)
        using Word = __m256i;
        auto move = [&](std::int64_t at) {
            const Word word = _mm256_loadu_si256(reinterpret_cast<const Word*>(src + at));
            _mm256_storeu_si256(reinterpret_cast<Word*>(dst + at), word);
        };
#elif defined(__SSE2__)
        using Word = __m128i;
        auto move = [&](std::int64_t at) {
            const Word word = _mm_loadu_si128(reinterpret_cast<const Word*>(src + at));
            _mm_storeu_si128(reinterpret_cast<Word*>(dst + at), word);
        };
#endif
#if defined(__AVX2__) || defined(__SSE2__)
        constexpr std::int64_t kWord = sizeof(Word);
        if (bytes >= kWord) {
            std::int64_t at = 0;
            for (; at + kWord <= bytes; at += kWord) move(at);
            // The last word again, ending at the row's end.
            if (at < bytes) move(bytes - kWord);
            return;
        }
#endif
        std::copy_n(src, bytes, dst);
    } else {
        std::copy_n(from, n, to);
    }
}

}  // namespace QZ_Korvcore_V3::row_copy
