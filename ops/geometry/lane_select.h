#pragma once
// Selects written as masks on the bits, for pixel loops that must run in vector lanes: GCC
// leaves a loop scalar for a plain select next to a conversion to an integer, or between floats
// in a loop that also works in doubles. And an index conversion such loops can make in lanes.

#include <bit>
#include <cstdint>
#include <type_traits>

#include <hwy/highway.h>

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

// Whether the target of the kernel being compiled has mask registers (AVX-512): its vector
// selects and conversions differ from the others'. HWY_TARGET is the target of the per-target
// region the macros below are expanded in.
#define KORV_TARGET_HAS_MASKS (HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL)

// pick ? a : b in a loop that must run in vector lanes, a and b computed whatever pick is. With
// mask registers GCC selects in them; without, it may move the computation of an operand into a
// branch (a floating-point operation it will not risk for a lane that drops it), which keeps the
// loop scalar, so the select is made on the bits there. A macro: the plain form stays a plain
// select, its operands computed only where taken.
#define KORV_SELECT_COMPUTED(pick, a, b) \
    (KORV_TARGET_HAS_MASKS ? ((pick) ? (a) : (b)) : ::QZ_Korvcore_V3::Choose((pick), (a), (b)))

// An index below 2^31 as a double. Without AVX-512 there is no vector conversion from 64-bit
// integers, so the index is converted from 32 bits (the same value).
#define KORV_INDEX_VALUE(i) \
    (KORV_TARGET_HAS_MASKS ? static_cast<double>(i) : static_cast<double>(static_cast<std::int32_t>(i)))

}  // namespace QZ_Korvcore_V3
