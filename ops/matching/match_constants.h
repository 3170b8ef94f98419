#pragma once
// The constants the matching arithmetic shares.

#include <numbers>

namespace QZ_Korvcore_V3::matching {

inline constexpr double kTwoPi = 2.0 * std::numbers::pi;  // 6.283185307179586
inline constexpr float kFloatEpsilon = 1.1920929e-7f;      // 2^-23

}  // namespace QZ_Korvcore_V3::matching
