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

}  // namespace QZ_Korvcore_V3
