#pragma once
// std::floor in a form that runs in vector lanes: GCC keeps a loop that calls std::floor scalar
// while floating-point exceptions are honoured. Equal to std::floor for every double, the sign
// of a zero, NaN and the infinities included.

#include <cmath>
#include <cstdint>

#include "ops/geometry/lane_select.h"

namespace QZ_Korvcore_V3 {

[[gnu::always_inline]] inline double FloorLane(double x) {
    // From 2^52 up every double is whole (NaN and the infinities fail the test and pass through).
    const bool fractional = std::abs(x) < 4503599627370496.0;
    // Truncation toward zero, exact below 2^52; the copied sign turns -0.5's 0 into -0, whose
    // step down gives -1 as well, and keeps -0 itself.
    const double t = std::copysign(static_cast<double>(static_cast<std::int64_t>(KeepIf(fractional, x))), x);
    const double down = t - static_cast<double>(t > x);
    return fractional ? down : x;
}

}  // namespace QZ_Korvcore_V3
