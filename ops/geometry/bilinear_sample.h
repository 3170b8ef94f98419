#pragma once
// The bilinear value of four neighbouring pixels, shared by the ordinal transforms. Pixel
// differences are formed in the pixel's own arithmetic (int for the integer types, wrapping
// rather than overflowing; the pixel's precision for the reals), then summed in double in the
// order ((right - p00)·fx + p00) + (down - p00)·fy + cross·(fx·fy). The transforms differ only in
// the order in which the cross term is formed, which matters for the real types.
// The per-pixel functions are always inlined, so that a kernel compiled for a target blends in
// that target's vector lanes (an out-of-line copy would run at the baseline, a call per pixel).

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "simd/cast_kernel.h"

namespace QZ_Korvcore_V3::bilinear_detail {

// The cross term p00 - right - down + diagonal, in the order each transform forms it.
enum class Cross {
    RightFirst,    // ((p00 - right) - down) + diagonal
    DownFirst,     // ((p00 - down) - right) + diagonal
    DiagonalFirst  // ((diagonal - right) - down) + p00
};

template <class T>
using Work = std::conditional_t<std::is_integral_v<T>, int, T>;

template <class W>
[[gnu::always_inline]] inline W Minus(W a, W b) {
    if constexpr (std::is_integral_v<W>)
        return static_cast<W>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
    else
        return a - b;
}
template <class W>
[[gnu::always_inline]] inline W Plus(W a, W b) {
    if constexpr (std::is_integral_v<W>)
        return static_cast<W>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
    else
        return a + b;
}

// A double result in the pixel type: truncated toward zero for the integers, by the plain-cast
// rule in its branch-free form, so the pixel loops run in vector lanes.
template <class T>
[[gnu::always_inline]] inline T Store(double v) {
    return CastLane<T>(v);
}

template <Cross order, class T>
[[gnu::always_inline]] inline T Interpolate(T p00, T right, T down, T diagonal, double fx, double fy) {
    using W = Work<T>;
    const W a = p00, r = right, d = down, g = diagonal;
    W cross;
    if constexpr (order == Cross::RightFirst) cross = Plus(Minus(Minus(a, r), d), g);
    else if constexpr (order == Cross::DownFirst) cross = Plus(Minus(Minus(a, d), r), g);
    else cross = Plus(Minus(Minus(g, r), d), a);
    const double v = ((static_cast<double>(Minus(r, a)) * fx + static_cast<double>(a)) +
                      static_cast<double>(Minus(d, a)) * fy) +
                     static_cast<double>(cross) * (fx * fy);
    return Store<T>(v);
}

// a + (b - a)·f, the interpolation along one row or column.
template <class T>
[[gnu::always_inline]] inline T Linear(T a, T b, double f) {
    using W = Work<T>;
    return Store<T>(static_cast<double>(Minus<W>(b, a)) * f + static_cast<double>(static_cast<W>(a)));
}

// The sample of a width x height source at (x, y): border left of or above the source and past
// it (NaN and huge positions included); the pixel itself when the position lies in the last
// column or row; the interpolation of its four neighbours elsewhere.
template <Cross order, class T>
T SampleAt(const T* src, std::int32_t width, std::int32_t height, double x, double y, T border) {
    const double fx0 = std::floor(x), fy0 = std::floor(y);
    if (!(fx0 >= 0.0 && fx0 < width && fy0 >= 0.0 && fy0 < height)) return border;
    const auto x0 = static_cast<std::int32_t>(fx0), y0 = static_cast<std::int32_t>(fy0);
    const T* p = src + static_cast<std::int64_t>(y0) * width + x0;
    if (x0 < width - 1 && y0 < height - 1) return Interpolate<order>(p[0], p[1], p[width], p[width + 1], x - fx0, y - fy0);
    return *p;
}

}  // namespace QZ_Korvcore_V3::bilinear_detail
