/*
 * Carries out the integer-only pixel operations: logical not, per-pixel remainder, shifts by a bit
 * count and the wrapping 32-bit sum. The span loops in the first half are compiled once for each
 * SIMD target, while the public templates in the second half check their images, then reach those
 * loops through KORV_DISPATCH. Remainder is the exception: its division loop stands in the public
 * function itself. Not, Remainder and SumIntPixels hand ranges of pixels to the parallel helpers;
 * ShiftPixel covers the image in one call.
 */
#include "ops/integer/integer_point_ops.h"

#undef HWY_TARGET_INCLUDE
// foreach_target.h includes the file named here again for each further target, so this path must
// follow the file if it is moved or renamed.
#define HWY_TARGET_INCLUDE "ops/integer/integer_point_ops.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <atomic>
#include <cstdint>
#include <type_traits>

#include "core/pixel_type_lists.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"
#include "parallel/reduction.h"
#include "simd/byte_sum.h"
#include "simd/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

template <class T>
[[KORV_LINE_ALIGNED_LOOPS]]
void NotSpan(T* px, std::int64_t begin, std::int64_t end) {
#pragma omp simd
    for (std::int64_t i = begin; i < end; ++i) px[i] = static_cast<T>(px[i] == 0);
}

// The n pixels shifted by 1 <= nrshifts < the type's width.
template <class T>
[[KORV_LINE_ALIGNED_LOOPS]]
void ShiftSpan(T* pixels, std::int64_t n, int nrshifts, ShiftDir direction) {
    // Int8 divides its signed value; the wider types shift their bits in as unsigned.
    using Bits = std::conditional_t<std::is_same_v<T, char>, T, std::make_unsigned_t<T>>;
    if (direction == ShiftDir::ShiftLeft) {
#pragma omp simd
        // The shift goes through the unsigned type so that a negative pixel's bits move as they
        // are; the cast back drops what leaves the pixel. In 8 bits, 0xC1 shifted by 1 is 0x182
        // and 0x82 is kept.
        for (std::int64_t i = 0; i < n; ++i)
            pixels[i] = static_cast<T>(static_cast<std::make_unsigned_t<T>>(pixels[i]) << nrshifts);
    } else if constexpr (std::is_signed_v<Bits>) {
        // Division by 2^nrshifts rounding toward zero: a negative value is biased by
        // 2^nrshifts - 1 before the arithmetic shift.
        const std::int32_t bias = (std::int32_t{1} << nrshifts) - 1;
#pragma omp simd
        // With nrshifts = 1 the bias is 1: -5 becomes (-5 + 1) >> 1 = -2, where the bare shift
        // would give -3.
        for (std::int64_t i = 0; i < n; ++i) {
            const std::int32_t v = pixels[i];
            pixels[i] = static_cast<T>((v + (v < 0 ? bias : 0)) >> nrshifts);
        }
    } else {
#pragma omp simd
        // Zeros enter from the left, so a negative pixel turns positive: -2 in 16 bits is 0xFFFE,
        // and shifted by 1 it gives 32767.
        for (std::int64_t i = 0; i < n; ++i) pixels[i] = static_cast<T>(static_cast<Bits>(pixels[i]) >> nrshifts);
    }
}

// The sum of p[0, n) modulo 2^32 of pixels wider than a byte, each pixel as its value: unsigned
// 32-bit arithmetic wraps exactly as the sum is specified to.
template <class T>
[[KORV_LINE_ALIGNED_LOOPS]]
std::uint32_t WrappedWideSum(const T* p, std::int64_t n) {
    std::uint32_t sum = 0;
#pragma omp simd reduction(+ : sum)
    // A negative pixel converts to 2^32 plus its value, so adding it subtracts its magnitude
    // modulo 2^32.
    for (std::int64_t i = 0; i < n; ++i) sum += static_cast<std::uint32_t>(p[i]);
    return sum;
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {
template <class T>
void Not(IntImage<T>& image) {
    if (!image.IsInitialised()) return RaiseOrDefer("Not", "image is not initialised");
    const std::int64_t n = image.NrPixels();
    T* pixels = image.GetFirstPixelPtr();
    ParallelRanges(UseParallel(OpCode::Not, n), n, [pixels](std::int64_t begin, std::int64_t end) {
        KORV_DISPATCH(NotSpan<T>)(pixels, begin, end);
    }, LoopCost::Steady);
}

template <class T>
void Remainder(IntImage<T>& dest, const IntImage<T>& src) {
    static constexpr const char* kName = "Remainder";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    if (!dest.IsInitialised()) return RaiseOrDefer(kName, "dest is not initialised");
    // All checks come before the first write, so mismatched images leave dest unchanged.
    if (!dest.SameHeightWidth(src)) return RaiseOrDefer(kName, "height and/or width do not match");

    const std::int64_t n = src.NrPixels();
    T* d = dest.GetFirstPixelPtr();
    const T* s = src.GetFirstPixelPtr();
    // Shared by all ranges. Each range gathers its zeros in a local flag and stores here at most
    // once, which keeps the atomic out of the pixel loop.
    std::atomic<bool> byZero{false};
    ParallelRanges(UseParallel(OpCode::Remainder, n), n, [&](std::int64_t begin, std::int64_t end) {
        bool zero = false;
        for (std::int64_t i = begin; i < end; ++i) {
            // In 64 bits: the smallest value modulo -1 is 0 without a trap.
            const std::int64_t divisor = s[i];
            if (divisor == 0) {
                d[i] = 0;
                zero = true;
            } else {
                d[i] = static_cast<T>(static_cast<std::int64_t>(d[i]) % divisor);
            }
        }
        if (zero) byZero.store(true, std::memory_order_relaxed);
    });
    // Raised once after the loop, however many divisors were 0, and outside the parallel body.
    if (byZero.load(std::memory_order_relaxed)) RaiseOrDefer(kName, "divide by zero error");
}

template <class T>
void ShiftPixel(IntImage<T>& image, int nrshifts, ShiftDir direction) {
    static constexpr const char* kName = "ShiftPixel";
    if (!image.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    if (nrshifts < 1) return RaiseOrDefer(kName, "nrshifts must be >= 1");

    constexpr int kWidth = static_cast<int>(sizeof(T) * 8);
    const std::int64_t n = image.NrPixels();
    T* pixels = image.GetFirstPixelPtr();
    // ShiftSpan needs a count below the pixel width, since shifting a 32-bit value by 32 or more
    // is undefined in C++. Such counts are answered here with zeros in both directions.
    if (nrshifts >= kWidth) {
#pragma omp simd
        for (std::int64_t i = 0; i < n; ++i) pixels[i] = 0;
        return;
    }
    KORV_DISPATCH(ShiftSpan<T>)(pixels, n, nrshifts, direction);
}

namespace {

// The sum of p[0, n) modulo 2^32, each pixel as its value: unsigned 32-bit arithmetic wraps
// exactly as the sum is specified to.
template <class T>
std::uint32_t WrappedSum(const T* p, std::int64_t n) {
    // Chosen at compile time, so WrappedWideSum is instantiated only for pixels wider than a byte.
    if constexpr (sizeof(T) == 1) {
        return static_cast<std::uint32_t>(ByteSum(p, n));
    } else {
        return KORV_DISPATCH(WrappedWideSum<T>)(p, n);
    }
}

}  // namespace

template <class T>
std::int32_t SumIntPixels(const IntImage<T>& image) {
    if (!image.IsInitialised()) {
        RaiseOrDefer("SumIntPixels", "image is not initialised");
        return 0;
    }
    const std::int64_t n = image.NrPixels();
    const T* pixels = image.GetFirstPixelPtr();
    // Addition modulo 2^32 gives the same total however the pixels are split and in whatever order
    // the partial sums are combined.
    const std::uint32_t sum = ParallelReduce(
        UseParallel(OpCode::SumIntPixels, n), n, std::uint32_t{0},
        [pixels](std::int64_t begin, std::int64_t end) { return WrappedSum(pixels + begin, end - begin); },
        [](std::uint32_t a, std::uint32_t b) { return a + b; });
    // The same 32 bits read as signed: a sum of 0xFFFFFFFF returns -1.
    return static_cast<std::int32_t>(sum);
}

// The templates are defined in this source file, so callers that see only the header link against
// these instantiations; a new public template needs its line here.
#define KORV_INSTANTIATE(T)                                            \
    template void Not(IntImage<T>&);                                   \
    template void Remainder(IntImage<T>&, const IntImage<T>&);         \
    template void ShiftPixel(IntImage<T>&, int, ShiftDir);             \
    template std::int32_t SumIntPixels(const IntImage<T>&);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
#endif
