#pragma once
// The bits of a pixel, for kernels that only move pixels (copies, gathers, fills): they run on
// PixelBits of the pixel's size, so the pixel types of one size share one kernel per target.

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace QZ_Korvcore_V3::pixel_bits {

// kSize bytes, read and written in place of any pixel of that size (may_alias: the memory holds
// pixels of another type).
template <std::size_t kSize>
struct [[gnu::may_alias]] PixelBits {
    unsigned char bytes[kSize];
};

template <class T>
using BitsOf = PixelBits<sizeof(T)>;

// Unsigned words for the sizes that have one, whose copies run in vector lanes (copies of a
// struct do not), else BitsOf.
template <class T>
using WordOf = std::conditional_t<
    sizeof(T) == 1, std::uint8_t,
    std::conditional_t<sizeof(T) == 2, std::uint16_t,
                       std::conditional_t<sizeof(T) == 4, std::uint32_t,
                                          std::conditional_t<sizeof(T) == 8, std::uint64_t, BitsOf<T>>>>>;

template <class T>
const BitsOf<T>* AsBits(const T* p) {
    return reinterpret_cast<const BitsOf<T>*>(p);
}
template <class T>
BitsOf<T>* AsBits(T* p) {
    return reinterpret_cast<BitsOf<T>*>(p);
}

}  // namespace QZ_Korvcore_V3::pixel_bits
