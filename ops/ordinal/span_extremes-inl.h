// Included once per target (no include guard of its own): the loop every extremes scan of an
// ordinal image shares, declared in ops/ordinal/span_extremes.h.
#if defined(KORV_OPS_ORDINAL_SPAN_EXTREMES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_ORDINAL_SPAN_EXTREMES_INL_H_
#undef KORV_OPS_ORDINAL_SPAN_EXTREMES_INL_H_
#else
#define KORV_OPS_ORDINAL_SPAN_EXTREMES_INL_H_
#endif

#include <hwy/highway.h>

#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#include "ops/ordinal/span_extremes.h"
#include "simd/cache_line.h"
#include "simd/lane_type.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::detail::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// a where a is strictly beyond b in the direction of the comparison, else b: the rule of the
// plain loop (a NaN never replaces; of two zeros the running one stays). Integers take the
// processor's min and max, which agree with it.
template <class V>
HWY_INLINE V Above(V a, V b) {
    if constexpr (std::is_floating_point_v<hn::TFromV<V>>) return hn::IfThenElse(hn::Gt(a, b), a, b);
    else return hn::Max(a, b);
}
template <class V>
HWY_INLINE V Below(V a, V b) {
    if constexpr (std::is_floating_point_v<hn::TFromV<V>>) return hn::IfThenElse(hn::Lt(a, b), a, b);
    else return hn::Min(a, b);
}

// Two pairs of vector accumulators: a single pair waits on its own min and max chain while the
// pixels come from the first two caches. The pixels before the first cache line go one by one,
// so no vector spans two lines.
template <LowerOf lower, int kLaneBytes, class T>
std::pair<T, T> SpanExtremes(const T* pixels, std::int64_t begin, std::int64_t end) {
    using L = simd::Lane<T>;
    const hn::CappedTag<L, kLaneBytes / sizeof(T)> d;
    const L* lanes = simd::Lanes(pixels);
    const auto kLanes = static_cast<std::int64_t>(hn::Lanes(d));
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
        const auto start = hn::Set(d, static_cast<L>(kMinStart));
        const auto zero = hn::Zero(d);
        auto lo0 = start, lo1 = start;
        auto hi0 = hn::Set(d, static_cast<L>(kMaxStart)), hi1 = hi0;
        for (; end - i >= 2 * kLanes; i += 2 * kLanes) {
            auto v0 = hn::LoadU(d, lanes + i);
            auto v1 = hn::LoadU(d, lanes + i + kLanes);
            hi0 = Above(v0, hi0);
            hi1 = Above(v1, hi1);
            // A pixel that takes no part enters as the start value, which never replaces lo: the
            // test stays off the accumulator's chain of dependent instructions.
            if constexpr (lower == LowerOf::AboveZero) {
                v0 = hn::IfThenElse(hn::Gt(v0, zero), v0, start);
                v1 = hn::IfThenElse(hn::Gt(v1, zero), v1, start);
            } else if constexpr (lower == LowerOf::NonZero) {
                v0 = hn::IfThenElse(hn::Ne(v0, zero), v0, start);
                v1 = hn::IfThenElse(hn::Ne(v1, zero), v1, start);
            }
            lo0 = Below(v0, lo0);
            lo1 = Below(v1, lo1);
        }
        // The accumulators hold qualifying pixels or the start values only: plain selects merge them.
        lo0 = Below(lo1, lo0);
        hi0 = Above(hi1, hi0);
        HWY_ALIGN L los[hn::MaxLanes(d)], his[hn::MaxLanes(d)];
        hn::Store(lo0, d, los);
        hn::Store(hi0, d, his);
        for (std::int64_t k = 0; k < kLanes; ++k) {
            lo = static_cast<T>(los[k]) < lo ? static_cast<T>(los[k]) : lo;
            hi = static_cast<T>(his[k]) > hi ? static_cast<T>(his[k]) : hi;
        }
    }
    for (; i < end; ++i) one(pixels[i]);
    return {lo, hi};
}

}  // namespace QZ_Korvcore_V3::detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
