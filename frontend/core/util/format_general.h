#pragma once
// The general number format of the desktop: fixed notation while the number has no more digits
// before the point than the significant digits allowed and its magnitude is at least 0.00001,
// else a mantissa, "E" and the exponent (a minus sign only when negative, no leading zeros).
// Trailing zeros and a trailing point are dropped; the point is "." whatever the locale.

#include <string>

namespace Korvane {

// `significantDigits` is kept within 1 .. 17; 0 and -0 give "0", NaN "NAN", infinities "INF"
// and "-INF".
std::string FormatGeneral(double value, int significantDigits);

}  // namespace Korvane
