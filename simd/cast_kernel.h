#pragma once
// The plain-cast rule of base/numeric_cast.h in a form without branches, for loops that
// convert whole pixel blocks in vector lanes: a floating value in the 32-bit range truncates,
// anything else (NaN, infinities, out of range) gives the smallest 32-bit integer, and a target
// narrower than 32 bits keeps the low bits. The results equal NumericCast's for every input.
//
// Plain code, includable anywhere, inside a per-target region too: the functions are always
// inlined, so a kernel compiled for a target converts in that target's vector lanes. The whole
// vectors of a conversion made with the processor's own truncation are in simd/cast_lines-inl.h.

#include <cstdint>
#include <limits>
#include <type_traits>

namespace QZ_Korvcore_V3 {

template <class I, class F>
[[gnu::always_inline]] inline I TruncLane(F v) {
    static_assert(std::is_integral_v<I> && sizeof(I) <= 4 && std::is_floating_point_v<F>);
    bool inRange;
    if constexpr (std::is_same_v<F, float>) inRange = v >= -2147483648.0f && v < 2147483648.0f;
    else inRange = v > -2147483649.0 && v < 2147483648.0;
    // The cast sees only in-range values (0 for the others), so it is defined everywhere; the
    // select then puts the indefinite integer in place.
    const F safe = inRange ? v : F(0);
    const std::int32_t t = static_cast<std::int32_t>(safe);
    return static_cast<I>(inRange ? t : std::numeric_limits<std::int32_t>::min());
}

// One ordinal value to the ordinal type D by the plain-cast rule.
template <class D, class S>
[[gnu::always_inline]] inline D CastLane(S v) {
    if constexpr (std::is_integral_v<D> && std::is_floating_point_v<S>) return TruncLane<D>(v);
    else return static_cast<D>(v);
}

// to[i] = CastLane<D>(from[i]) for i in [0, n); from and to do not overlap.
template <class S, class D>
[[gnu::always_inline]] inline void CastRange(const S* from, D* to, std::int64_t n) {
#pragma omp simd
    for (std::int64_t i = 0; i < n; ++i) to[i] = CastLane<D>(from[i]);
}

}  // namespace QZ_Korvcore_V3
