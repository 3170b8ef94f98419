#pragma once
// Per-pixel rules shared by the edge operators: the magnitude of two derivative values and the
// conversion of a scaled direction to the pixel type. Included by the operators' .cpp files.

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "core/base/numeric_cast.h"
#include "ops/edges/square_root.h"

namespace QZ_Korvcore_V3::edge_detail {

// sqrt(y^2 + x^2) in the arithmetic of the pixel type: integers square and sum in 32 bits with
// wrap-around and take the integer square root; float sums in float and roots in double.
template <class T>
T Magnitude(T y, T x) {
    if constexpr (std::is_integral_v<T>) {
        const auto yi = static_cast<std::uint32_t>(static_cast<std::int32_t>(y));
        const auto xi = static_cast<std::uint32_t>(static_cast<std::int32_t>(x));
        const auto s = static_cast<std::int32_t>(yi * yi + xi * xi);
        return static_cast<T>(QZ_LUTs::SquareRoot(s));
    } else if constexpr (std::is_same_v<T, float>) {
        const float s = y * y + x * x;
        return static_cast<float>(std::sqrt(static_cast<double>(s)));
    } else {
        return std::sqrt(y * y + x * x);
    }
}

// A direction in radians times the scale, stored in T: integers truncate toward zero to 32 bits
// (out of range: the smallest int) and keep the low bits.
template <class T>
T ScaledDirection(double angle, T gradientScale) {
    const double product = angle * static_cast<double>(gradientScale);
    if constexpr (std::is_integral_v<T>) return static_cast<T>(TruncToInt32(product));
    else return static_cast<T>(product);
}

// True when the stored magnitude is below minEdge; a NaN magnitude counts as below.
template <class T>
bool BelowMinEdge(T magnitude, T minEdge) {
    return !(magnitude >= minEdge);
}

}  // namespace QZ_Korvcore_V3::edge_detail
