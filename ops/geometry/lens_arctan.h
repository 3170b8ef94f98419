#pragma once
// An arc tangent of a non-negative value that runs in vector lanes: selects instead of
// branches, one division. Its relative error against the library's atan stays below
// kLensArcTanError (the series alone is below 2e-14); callers that quantise a result derived from
// it redo with the library atan what lies within that error of a step.

namespace QZ_Korvcore_V3 {

inline constexpr double kLensArcTanError = 1e-12;

// t >= 0 (infinity gives a quarter turn); NaN in, NaN out.
[[gnu::always_inline]] inline double LensArcTan(double t) {
    constexpr double kHalfPi = 1.5707963267948966, kSixthPi = 0.5235987755982989;
    constexpr double kTanTwelfth = 0.2679491924311227, kInvSqrt3 = 0.5773502691896257;
    // atan t = pi/2 - atan(1/t) above 1; the quotient num/den is t or 1/t, in 0 .. 1.
    const bool big = t > 1.0;
    const double num = big ? 1.0 : t, den = big ? t : 1.0;
    // Above tan(pi/12): atan q = pi/6 + atan((q - 1/sqrt 3) / (1 + q / sqrt 3)), |z| <= tan(pi/12).
    const bool reduce = num > kTanTwelfth * den;
    const double top = reduce ? num - kInvSqrt3 * den : num, bottom = reduce ? den + kInvSqrt3 * num : den;
    const double z = top / bottom, z2 = z * z;
    double p = 1.0 / 21.0;
    p = p * z2 - 1.0 / 19.0;
    p = p * z2 + 1.0 / 17.0;
    p = p * z2 - 1.0 / 15.0;
    p = p * z2 + 1.0 / 13.0;
    p = p * z2 - 1.0 / 11.0;
    p = p * z2 + 1.0 / 9.0;
    p = p * z2 - 1.0 / 7.0;
    p = p * z2 + 1.0 / 5.0;
    p = p * z2 - 1.0 / 3.0;
    const double a = (reduce ? kSixthPi : 0.0) + (z + z * z2 * p);
    return big ? kHalfPi - a : a;
}

}  // namespace QZ_Korvcore_V3
