#pragma once
// The kernels shared by the statistics of ordinal images. The sums are locked reductions
// (parallel/reduction.h): fixed blocks merged in block order, so a result is the same at every
// thread count. Inside a block integer values are summed exactly in 64 bits, real values in
// double in a fixed number of partial sums, so it is the same on every target too.

#include <cstdint>
#include <type_traits>
#include <utility>

#include "parallel/reduction.h"

namespace QZ_Korvcore_V3::detail {

// A zero extreme of a real image is the first zero pixel, +0 or -0, as a scan in pixel order
// keeps it; vector lanes and blocks each saw only their share.
template <class T>
T FirstZeroAs(const T* pixels, std::int64_t n, T v) {
    if constexpr (std::is_floating_point_v<T>) {
        if (v != T{0}) return v;
        for (std::int64_t i = 0; i < n; ++i)
            if (pixels[i] == T{0}) return pixels[i];
    }
    return v;
}

// The exact integer accumulator of a block of 2^14 pixels: 32 bits hold the sums of 8- and 16-bit
// values (at most 2^29) and the squares of 8-bit ones (at most 2^30); wider ones take 64 bits.
template <class T>
using BlockAccumulator = std::conditional_t<sizeof(T) <= 2, std::int32_t, std::int64_t>;
template <class T>
using BlockSquareAccumulator = std::conditional_t<sizeof(T) == 1, std::int32_t, std::int64_t>;
static_assert(kReductionBlock <= (std::int64_t{1} << 14), "the 32-bit block sums would overflow");

// The sum of pixels[begin, end) (one block of a reduction), in the vectors of the target chosen at
// run time (ops/ordinal/statistics_kernels-inl.h); for the ordinal pixel types.
template <class T>
double BlockSum(const T* pixels, std::int64_t begin, std::int64_t end);

template <class T>
double PixelSum(const T* pixels, std::int64_t n, bool parallel) {
    return ParallelReduce(
        parallel, n, 0.0, [pixels](std::int64_t begin, std::int64_t end) { return BlockSum(pixels, begin, end); },
        [](double a, double b) { return a + b; });
}

// The sum of the values and the sum of their squares. A square is exact for the integer types
// (an Int32 square rounded once to double, it never wraps), rounded to single precision for
// float pixels, and a double product for double pixels.
using Sums = std::pair<double, double>;

// The sums of one block, as BlockSum.
template <class T>
Sums BlockSums(const T* pixels, std::int64_t begin, std::int64_t end);

template <class T>
Sums PixelSums(const T* pixels, std::int64_t n, bool parallel) {
    return ParallelReduce(
        parallel, n, Sums{0.0, 0.0},
        [pixels](std::int64_t begin, std::int64_t end) { return BlockSums(pixels, begin, end); },
        [](const Sums& a, const Sums& b) { return Sums{a.first + b.first, a.second + b.second}; });
}

}  // namespace QZ_Korvcore_V3::detail
