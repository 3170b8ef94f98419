#pragma once
// Locator forms that several tools answer alike.

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "frontend/core/overlay/vectors.h"

namespace Korvane {

// The four corner names in the order of the corners 0 .. 3 (left top, right top, left bottom,
// right bottom) with their source points.
struct CornerName {
    const char* name;
    int corner;
    double sx, sy;
};
inline constexpr CornerName kCornerNames[] = {
    {"LeftTop", 0, -0.5, -0.5}, {"RightTop", 1, 0.5, -0.5}, {"LeftBottom", 2, -0.5, 0.5}, {"RightBottom", 3, 0.5, 0.5}};

// "Name" as the pair, "Name.X" and "Name.Y" as one coordinate of a corner whose image point (not
// yet rounded) `point` gives; nothing for any other locator.
std::optional<std::string> CornerLocatorValue(const std::string& locator,
                                       const std::function<TVector(const CornerName&)>& point);
// "XY.X" and "XY.Y": the centre rounded; nothing for any other locator.
std::optional<std::string> CentreValue(const std::string& locator, const TVector& centre);
// The error of a tool for a locator it does not know.
[[noreturn]] void RaiseInvalidLocator(const std::string& tool, const std::string& locator);

}  // namespace Korvane
