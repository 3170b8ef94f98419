// Included once per target (no include guard of its own): the loop every extremes scan of an
// ordinal image shares, declared in ops/ordinal/span_extremes.h.
#if defined(KORV_OPS_ORDINAL_SPAN_EXTREMES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_ORDINAL_SPAN_EXTREMES_INL_H_
#undef KORV_OPS_ORDINAL_SPAN_EXTREMES_INL_H_
#else
#define KORV_OPS_ORDINAL_SPAN_EXTREMES_INL_H_
#endif

#include <hwy/highway.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "ops/ordinal/span_extremes.h"
#include "simd/cache_line.h"
#include "simd/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::detail::HWY_NAMESPACE {
// Two pairs of vector accumulators: a single pair waits on its own min and max chain while the
// pixels come from the first two caches. The pixels before the first cache line go one by one,
// so no vector spans two lines. GCC's vectors, never wider than the target's registers: in
// Highway's, GCC 12 copies every accumulator to another register once per step. A select
// "strictly beyond, else the running one" is the rule of the plain loop (a NaN never replaces;
// of two zeros the running one stays), and the processor's min and max of every type.
template <LowerOf lower, int kLaneBytes, class T>
[[KORV_LINE_ALIGNED_LOOPS]]
std::pair<T, T> SpanExtremes(const T* pixels, std::int64_t begin, std::int64_t end) {
    constexpr std::size_t kBytes = std::min<std::size_t>(kLaneBytes, simd::HWY_NAMESPACE::kVectorBytes);
    typedef typename simd::HWY_NAMESPACE::NativeVector<T, kBytes>::type Lanes;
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
            // test stays off the accumulator's chain of dependent instructions.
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

}  // namespace QZ_Korvcore_V3::detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
