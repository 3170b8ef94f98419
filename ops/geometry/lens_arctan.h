#pragma once
// An arc tangent of a non-negative value that runs in vector lanes: selects instead of
// branches, one division. Its relative error against the library's atan stays below
// kLensArcTanError (the series alone is below 2e-14); callers that quantise a result derived from
// it redo with the library atan what lies within that error of a step.

#include "ops/geometry/lane_select.h"
#include "simd/arctan_series.h"

namespace QZ_Korvcore_V3 {

inline constexpr double kLensArcTanError = 1e-12;

// t >= 0 (infinity gives a quarter turn); NaN in, NaN out.
[[gnu::always_inline]] inline double LensArcTan(double t) {
    // atan t = pi/2 - atan(1/t) above 1; the quotient num/den is t or 1/t, in 0 .. 1.
    const bool big = t > 1.0;
    const double num = KORV_SELECT_COMPUTED(big, 1.0, t), den = KORV_SELECT_COMPUTED(big, t, 1.0);
    const bool reduce = num > kTanTwelfthPi * den;
    const double top = KORV_SELECT_COMPUTED(reduce, num - kInvSqrt3 * den, num);
    const double bottom = KORV_SELECT_COMPUTED(reduce, den + kInvSqrt3 * num, den);
    const double a = (reduce ? kArcTanSixthPi : 0.0) + ArcTanSeries(top / bottom);
    return KORV_SELECT_COMPUTED(big, kArcTanHalfPi - a, a);
}

}  // namespace QZ_Korvcore_V3
