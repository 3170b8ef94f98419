#pragma once
// Per-pixel rules shared by the edge operators: the magnitude of two derivative values and the
// conversion of a scaled direction to the pixel type. Included by the operators' .cpp files;
// the rows of those rules in vector lanes are ops/edges/edge_rows-inl.h.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "base/numeric_cast.h"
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
        // SquareRoot inline; only the refusal of a negative sum goes through the call.
        if (s < 0) return static_cast<T>(QZ_LUTs::SquareRoot(s));
        if (s < QZ_LUTs::kSquareRootTabSize) return static_cast<T>(QZ_LUTs::SquareRootTab[static_cast<std::size_t>(s)]);
        return static_cast<T>(static_cast<int>(std::sqrt(static_cast<double>(s))));
    } else if constexpr (std::is_same_v<T, float>) {
        const float s = y * y + x * x;
        return static_cast<float>(std::sqrt(static_cast<double>(s)));
    } else {
        return std::sqrt(y * y + x * x);
    }
}

// Every magnitude of two 8-bit derivatives, indexed by their bytes (y first): built once, on
// first use, by the rule above, so a look-up gives the same value.
template <class T>
const T* EightBitMagnitudes() {
    static_assert(sizeof(T) == 1);
    static const std::array<T, 65536> table = [] {
        std::array<T, 65536> t{};
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                t[static_cast<std::size_t>(y * 256 + x)] = Magnitude(static_cast<T>(y), static_cast<T>(x));
        return t;
    }();
    return table.data();
}

// The magnitude rule of T, with the 8-bit types answered from their table.
template <class T>
struct MagnitudeRule {
    const T* table = nullptr;
    MagnitudeRule() {
        if constexpr (sizeof(T) == 1) table = EightBitMagnitudes<T>();
    }
    T operator()(T y, T x) const {
        if constexpr (sizeof(T) == 1)
            return table[static_cast<std::size_t>(static_cast<unsigned char>(y)) * 256 + static_cast<unsigned char>(x)];
        else
            return Magnitude(y, x);
    }
};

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

// Per-row work space of the magnitude rows, sized once per range of rows.
struct MagnitudeScratch {
    std::vector<std::int32_t> sums;
    std::vector<float> roots;
    explicit MagnitudeScratch(std::int32_t n) : sums(static_cast<std::size_t>(n)), roots(static_cast<std::size_t>(n)) {}
};


// The row forms of the rules, run with the target chosen for the process (the gradient engine
// compiles them per target and calls its own; these are for the other callers).
// out[c] = Magnitude(dy[c], dx[c]) for c < n.
template <class T>
void MagnitudeRow(const T* dy, const T* dx, std::int32_t n, T* out, MagnitudeScratch& scratch);
// The same results, 8- and 16-bit rows in registers without the scratch's passes.
template <class T>
void FastMagnitudeRow(const T* dy, const T* dx, std::int32_t n, T* out, MagnitudeScratch& scratch);
// The scaled directions of integer derivatives, with the pixels the exact rule must redo
// marked in retry (see edge_rows-inl.h).
template <class T>
void ApproxDirectionRow(const T* dy, const T* dx, T gradientScale, std::int32_t n, T* out, std::uint8_t* retry);

}  // namespace QZ_Korvcore_V3::edge_detail
