/*
 * Formats measured numbers as locator text and normalises angles. Whole numbers are rounded halves
 * to even before printing, so 2.5 reads "2" and 3.5 reads "4".
 */
#include "frontend/core/overlay/locator_text.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "frontend/core/util/coords.h"

namespace Korvane {

double RoundHalfEven(double value) { return std::nearbyint(value); }  // default mode: halves to even

std::string IntegerText(double value) {
    char buffer[400];  // the largest double has 309 digits
    std::snprintf(buffer, sizeof buffer, "%.0f", RoundHalfEven(value) + 0.0);  // + 0.0 turns -0 into 0
    return buffer;
}

std::string RealText(double value) { return FloatToStr(value + 0.0); }

std::string PairText(double x, double y) { return "(" + IntegerText(x) + "," + IntegerText(y) + ")"; }

double NormalAngle(double angle) {
    constexpr double kTurn = 2 * std::numbers::pi;
    const double b = angle + std::numbers::pi / 2;
    // For an angle of -pi, b is -pi/2 and the floor is -1, so one turn is added and the result is
    // 3 pi/2.
    return b - std::floor(b / kTurn) * kTurn;
}

}  // namespace Korvane
