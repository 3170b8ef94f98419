#pragma once
// The smallest and the largest pixel value of a span, the loop every extremes scan of an
// ordinal image shares. A pixel replaces a running extreme only when strictly beyond it, so a
// NaN pixel changes nothing; lanes see only their share, so a zero extreme of a real image may
// carry either sign and the caller picks the first zero pixel's.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "simd/cache_line.h"
#include "simd/native_vector.h"

namespace QZ_Korvcore_V3::detail {

// Which pixels take part in the smallest value; the largest is over every pixel.
enum class LowerOf { AllPixels, AboveZero, NonZero };

// {smallest, largest} of pixels[begin, end); the type's largest and lowest value where no pixel
// qualifies. Two pairs of vector accumulators: a single pair waits on its own min and max chain
// while the pixels come from the first two caches. The pixels before the first cache line go one by
// one, so no vector spans two lines. kLaneBytes: 64 for pixels in the caches; 32 for an image too
// large for them, where 512-bit lanes are slower. Never wider than the registers: GCC lowers the
// selects of a wider vector element by element.
template <LowerOf lower, int kLaneBytes = 64, class T>
std::pair<T, T> SpanExtremes(const T* pixels, std::int64_t begin, std::int64_t end) {
    static_assert(kLaneBytes == 32 || kLaneBytes == 64);
    constexpr std::size_t kBytes = std::min<std::size_t>(kLaneBytes, kNativeVectorBytes);
    typedef typename NativeVector<T, kBytes>::type Lanes;
    constexpr std::int64_t kLanes = kBytes / sizeof(T);
    constexpr T kMinStart = std::numeric_limits<T>::max();
    constexpr T kMaxStart = std::numeric_limits<T>::lowest();
    T lo = kMinStart, hi = kMaxStart;
    const auto one = [&lo, &hi](T v) {
        hi = v > hi ? v : hi;
        const bool takesPart = lower == LowerOf::AllPixels   ? true
                               : lower == LowerOf::AboveZero ? v > T{0}
                                                             : v != T{0};
        lo = takesPart && v < lo ? v : lo;
    };
    std::int64_t i = begin;
    if (end - i >= 3 * kLanes) {
        for (const std::int64_t line = FirstOnLine(pixels, begin, end); i < line; ++i) one(pixels[i]);
        Lanes lo0, hi0;
        for (std::int64_t k = 0; k < kLanes; ++k) lo0[k] = kMinStart, hi0[k] = kMaxStart;
        const Lanes start = lo0;
        Lanes lo1 = lo0, hi1 = hi0;
        for (; end - i >= 2 * kLanes; i += 2 * kLanes) {
            Lanes v0, v1;
            std::memcpy(&v0, pixels + i, sizeof v0);
            std::memcpy(&v1, pixels + i + kLanes, sizeof v1);
            hi0 = v0 > hi0 ? v0 : hi0;
            hi1 = v1 > hi1 ? v1 : hi1;
            // A pixel that takes no part enters as the start value, which never replaces lo: the
            // test stays off the accumulator's chain of dependent instructions. (Written out, not
            // in a function: a vector argument would change the calling convention.)
            if constexpr (lower == LowerOf::AboveZero) {
                v0 = v0 > T{0} ? v0 : start;
                v1 = v1 > T{0} ? v1 : start;
            } else if constexpr (lower == LowerOf::NonZero) {
                v0 = v0 != T{0} ? v0 : start;
                v1 = v1 != T{0} ? v1 : start;
            }
            lo0 = v0 < lo0 ? v0 : lo0;
            lo1 = v1 < lo1 ? v1 : lo1;
        }
        // The accumulators hold qualifying pixels or the start values only: plain selects merge them.
        lo0 = lo1 < lo0 ? lo1 : lo0;
        hi0 = hi1 > hi0 ? hi1 : hi0;
        for (std::int64_t k = 0; k < kLanes; ++k) {
            lo = lo0[k] < lo ? lo0[k] : lo;
            hi = hi0[k] > hi ? hi0[k] : hi;
        }
    }
    for (; i < end; ++i) one(pixels[i]);
    return {lo, hi};
}

}  // namespace QZ_Korvcore_V3::detail
