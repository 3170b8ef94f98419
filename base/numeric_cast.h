#pragma once
// The one way a floating value becomes an integer. A plain cast truncates toward zero and,
// for a target narrower than 32 bits, keeps the low bits of the 32-bit result. NaN, infinities
// and values outside the 32-bit range give the smallest 32-bit integer (the processor's
// "integer indefinite"), so the result is defined where a bare C++ cast would not be.

#include <cstdint>
#include <limits>
#include <type_traits>

namespace QZ_Korvcore_V3 {

inline std::int32_t TruncToInt32(double v) {
    if (v > -2147483649.0 && v < 2147483648.0) return static_cast<std::int32_t>(v);
    return std::numeric_limits<std::int32_t>::min();
}

inline std::int64_t TruncToInt64(double v) {
    if (v >= -9223372036854775808.0 && v < 9223372036854775808.0) return static_cast<std::int64_t>(v);
    return std::numeric_limits<std::int64_t>::min();
}

// Floating or integer value to the integer type I: truncation, then the low bits.
template <class I, class V>
I CastToInt(V v) {
    static_assert(std::is_integral_v<I>);
    if constexpr (std::is_floating_point_v<V>) {
        if constexpr (sizeof(I) > 4) return static_cast<I>(TruncToInt64(static_cast<double>(v)));
        else return static_cast<I>(TruncToInt32(static_cast<double>(v)));
    } else {
        return static_cast<I>(v);
    }
}

// Any arithmetic value to the arithmetic type T by the plain-cast rules above.
template <class T, class V>
T NumericCast(V v) {
    if constexpr (std::is_integral_v<T>) return CastToInt<T>(v);
    else return static_cast<T>(v);
}

}  // namespace QZ_Korvcore_V3
