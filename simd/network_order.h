#pragma once
// Runs of words between memory order and network order (most significant byte first), in the
// byte shuffles of the instruction set chosen at run time.

#include <cstdint>

namespace QZ_Korvcore_V3 {

// from[0 .. count) in the other order into to[0 .. count); to may be from (each word is read
// before it is written). The words are read and written through a type that may alias any
// storage (the pixels of an image, an array of doubles sent as 8-byte words). Word: 16, 32 or
// 64-bit unsigned.
template <class Word>
void NetworkOrderWords(const void* from, void* to, std::int64_t count);

}  // namespace QZ_Korvcore_V3
