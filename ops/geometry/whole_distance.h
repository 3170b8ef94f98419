#pragma once
// The distance of a double to the nearest whole number, in a form that runs in vector lanes:
// nearbyint becomes one rounding instruction, where the library floor stays scalar and a floor
// through a 64-bit conversion takes several instructions.

#include <cmath>

namespace QZ_Korvcore_V3 {

// Exact for every finite v (0 from 2^52 up, where every double is whole); NaN for NaN and the
// infinities. Assumes the default rounding mode.
[[gnu::always_inline]] inline double DistanceToWhole(double v) { return std::abs(v - std::nearbyint(v)); }

}  // namespace QZ_Korvcore_V3
