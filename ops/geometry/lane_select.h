#pragma once
// Selects written as masks on the bits, for pixel loops that must run in vector lanes: GCC
// leaves a loop scalar for a plain select next to a conversion to an integer, or between floats
// in a loop that also works in doubles.

#include <bit>
#include <cstdint>
#include <type_traits>

namespace QZ_Korvcore_V3 {

// keep ? v : +0.0
[[gnu::always_inline]] inline double KeepIf(bool keep, double v) {
    return std::bit_cast<double>(std::bit_cast<std::int64_t>(v) & -static_cast<std::int64_t>(keep));
}

// pick ? a : b, for the arithmetic types.
template <class T>
[[gnu::always_inline]] inline T Choose(bool pick, T a, T b) {
    static_assert(std::is_arithmetic_v<T>);
    using Bits = std::conditional_t<sizeof(T) == 1, std::uint8_t,
                                    std::conditional_t<sizeof(T) == 2, std::uint16_t,
                                                       std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;
    const auto mask = static_cast<Bits>(Bits{0} - static_cast<Bits>(pick));
    return std::bit_cast<T>(static_cast<Bits>((std::bit_cast<Bits>(a) & mask) | (std::bit_cast<Bits>(b) & ~mask)));
}

}  // namespace QZ_Korvcore_V3
