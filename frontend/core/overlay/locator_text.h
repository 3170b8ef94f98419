#pragma once
// How the widget tools write the values their locators read: integers rounded halves to even,
// reals in the general format, points as "(x,y)", angles turned into one turn from "up".

#include <string>

namespace Korvane {

// To the nearest integer, halves to even.
double RoundHalfEven(double value);
// The value rounded and written in decimal ("-0" never appears).
std::string IntegerText(double value);
// The general format with up to 15 significant digits; an integral value has no decimals.
std::string RealText(double value);
// "(" + x + "," + y + ")" of the two values rounded, without blanks.
std::string PairText(double x, double y);
// a + pi/2 brought into 0 .. 2 pi by whole turns, so 0 becomes pi/2.
double NormalAngle(double angle);

}  // namespace Korvane
