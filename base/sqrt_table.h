#pragma once
// Rounded square roots of the integer square root: entry i is floor(sqrt(i) + 0.5).

#include <array>

namespace QZ_LUTs {

inline constexpr int kSquareRootTabSize = 32000;

// Constant-initialised, so it is complete before any start-up code can read it.
extern const std::array<int, kSquareRootTabSize> SquareRootTab;

}  // namespace QZ_LUTs
