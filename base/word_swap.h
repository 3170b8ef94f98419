#pragma once
// Words between memory order and network order (most significant byte first): a byte swap on a
// little-endian machine, none on a big-endian one.

#include <bit>
#include <cstdint>

namespace QZ_Korvcore_V3 {

template <class Word>
Word NetworkOrder(Word value) {
    if constexpr (std::endian::native == std::endian::big || sizeof(Word) == 1) {
        return value;
    } else if constexpr (sizeof(Word) == 2) {
        return __builtin_bswap16(value);
    } else if constexpr (sizeof(Word) == 4) {
        return __builtin_bswap32(value);
    } else {
        return __builtin_bswap64(value);
    }
}

// from[0 .. count) in the other order into to[0 .. count), in vector byte shuffles. to may be
// from: each word is read before it is written. The words are read and written through a type
// that may alias any storage (the pixels of an image, an array of doubles sent as 8-byte words).
template <class Word>
void NetworkOrderWords(const void* from, void* to, std::int64_t count) {
    typedef Word AnyWord __attribute__((may_alias));
    const auto* in = static_cast<const AnyWord*>(from);
    auto* out = static_cast<AnyWord*>(to);
#pragma omp simd
    for (std::int64_t i = 0; i < count; ++i) out[i] = NetworkOrder<Word>(in[i]);
}

}  // namespace QZ_Korvcore_V3
