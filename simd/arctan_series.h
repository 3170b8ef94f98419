#pragma once
// The arc tangent of a reduced argument as plain arithmetic, so that loops over it run in vector
// lanes. Callers reduce their argument into |z| <= tan(pi/12) with
// atan q = pi/6 + atan((q - 1/sqrt 3) / (1 + q / sqrt 3)) and, above 1, atan t = pi/2 - atan(1/t).

namespace QZ_Korvcore_V3 {

inline constexpr double kArcTanHalfPi = 1.5707963267948966, kArcTanSixthPi = 0.5235987755982989;
inline constexpr double kTanTwelfthPi = 0.2679491924311227, kInvSqrt3 = 0.5773502691896257;

// atan z for |z| <= tan(pi/12): the odd series to z^21, relative error below 2e-14. V is double
// or a vector of doubles (each lane its own z); the same operations in the same order either way.
template <class V>
[[gnu::always_inline]] inline V ArcTanSeries(V z) {
    const V z2 = z * z;
    V p = V{} + 1.0 / 21.0;
    p = p * z2 - 1.0 / 19.0;
    p = p * z2 + 1.0 / 17.0;
    p = p * z2 - 1.0 / 15.0;
    p = p * z2 + 1.0 / 13.0;
    p = p * z2 - 1.0 / 11.0;
    p = p * z2 + 1.0 / 9.0;
    p = p * z2 - 1.0 / 7.0;
    p = p * z2 + 1.0 / 5.0;
    p = p * z2 - 1.0 / 3.0;
    return z + z * z2 * p;
}

}  // namespace QZ_Korvcore_V3
