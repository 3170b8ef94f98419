#pragma once
// The kernels shared by the statistics of ordinal images. The sums are locked reductions
// (parallel/reduction.h): fixed blocks merged in block order, so a result is the same at every
// thread count. Inside a block integer values are summed exactly in 64 bits, real values in
// double with the vector lanes as partial sums.

#include <cstdint>
#include <type_traits>
#include <utility>

#include "parallel/reduction.h"
#include "simd/byte_sum.h"

#if defined(__AVX2__) && !defined(__AVX512F__)
#include <immintrin.h>
#define KORV_BYTE_BLOCK_SUMS 1
#endif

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

template <class T>
double BlockSum(const T* pixels, std::int64_t begin, std::int64_t end) {
    if constexpr (sizeof(T) == 1) {
        return static_cast<double>(ByteSum(pixels + begin, end - begin));
    } else if constexpr (std::is_integral_v<T>) {
        BlockAccumulator<T> sum = 0;
#pragma omp simd reduction(+ : sum)
        for (std::int64_t i = begin; i < end; ++i) sum += pixels[i];
        return static_cast<double>(sum);
    } else {
        double sum = 0.0;
#pragma omp simd reduction(+ : sum)
        for (std::int64_t i = begin; i < end; ++i) sum += static_cast<double>(pixels[i]);
        return sum;
    }
}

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

#ifdef KORV_BYTE_BLOCK_SUMS
// BlockSums of 8-bit pixels in 256-bit lanes: the values from sums of absolute differences with
// zero (signed values biased by 128), the squares from multiply-adds of the values as 16-bit
// pairs, whose 32-bit lanes hold a block's squares (at most 2^14 * 65025). Exact, as the plain
// loop's sums, which widen every value to 32 bits first.
template <class T>
Sums ByteBlockSums(const T* pixels, std::int64_t begin, std::int64_t end) {
    constexpr bool kSigned = std::is_signed_v<T>;
    const __m256i bias = _mm256_set1_epi8(kSigned ? static_cast<char>(0x80) : 0), zero = _mm256_setzero_si256();
    __m256i sums = zero, squares = zero;
    std::int64_t i = begin;
    for (; end - i >= 32; i += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + i));
        sums = _mm256_add_epi64(sums, _mm256_sad_epu8(_mm256_xor_si256(v, bias), zero));
        const __m128i lower = _mm256_castsi256_si128(v), upper = _mm256_extracti128_si256(v, 1);
        const __m256i a = kSigned ? _mm256_cvtepi8_epi16(lower) : _mm256_cvtepu8_epi16(lower);
        const __m256i b = kSigned ? _mm256_cvtepi8_epi16(upper) : _mm256_cvtepu8_epi16(upper);
        squares = _mm256_add_epi32(squares, _mm256_add_epi32(_mm256_madd_epi16(a, a), _mm256_madd_epi16(b, b)));
    }
    alignas(32) std::int64_t sumLanes[4];
    alignas(32) std::int32_t squareLanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(sumLanes), sums);
    _mm256_store_si256(reinterpret_cast<__m256i*>(squareLanes), squares);
    std::int64_t s1 = sumLanes[0] + sumLanes[1] + sumLanes[2] + sumLanes[3] - (kSigned ? 128 * (i - begin) : 0);
    std::int64_t s2 = 0;
    for (const std::int32_t lane : squareLanes) s2 += lane;
    for (; i < end; ++i) {
        const std::int32_t v = pixels[i];
        s1 += v;
        s2 += v * v;
    }
    return {static_cast<double>(s1), static_cast<double>(s2)};
}
#endif

template <class T>
Sums BlockSums(const T* pixels, std::int64_t begin, std::int64_t end) {
#ifdef KORV_BYTE_BLOCK_SUMS
    if constexpr (sizeof(T) == 1) return ByteBlockSums(pixels, begin, end);
#endif
    if constexpr (std::is_integral_v<T> && sizeof(T) <= 2) {
        BlockAccumulator<T> s1 = 0;
        BlockSquareAccumulator<T> s2 = 0;
#pragma omp simd reduction(+ : s1, s2)
        for (std::int64_t i = begin; i < end; ++i) {
            const std::int32_t v = pixels[i];
            s1 += v;
            s2 += v * v;
        }
        return {static_cast<double>(s1), static_cast<double>(s2)};
    } else if constexpr (std::is_integral_v<T>) {
        std::int64_t s1 = 0;
        double s2 = 0.0;
#pragma omp simd reduction(+ : s1, s2)
        for (std::int64_t i = begin; i < end; ++i) {
            const std::int64_t v = pixels[i];
            s1 += v;
            s2 += static_cast<double>(v * v);
        }
        return {static_cast<double>(s1), s2};
    } else {
        double s1 = 0.0, s2 = 0.0;
#pragma omp simd reduction(+ : s1, s2)
        for (std::int64_t i = begin; i < end; ++i) {
            const T v = pixels[i];
            s1 += static_cast<double>(v);
            s2 += static_cast<double>(static_cast<T>(v * v));
        }
        return {s1, s2};
    }
}

template <class T>
Sums PixelSums(const T* pixels, std::int64_t n, bool parallel) {
    return ParallelReduce(
        parallel, n, Sums{0.0, 0.0},
        [pixels](std::int64_t begin, std::int64_t end) { return BlockSums(pixels, begin, end); },
        [](const Sums& a, const Sums& b) { return Sums{a.first + b.first, a.second + b.second}; });
}

}  // namespace QZ_Korvcore_V3::detail
