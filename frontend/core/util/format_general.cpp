/*
 * Writes a double as short text by letting snprintf round it in scientific form and then
 * rearranging the digits it produced. The notation is chosen after rounding, so the exponent
 * already includes any carry. Zero, NaN and the infinities return before any digits are made.
 */
#include "frontend/core/util/format_general.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Korvane {

namespace {

// The digits without trailing zeros; at least one is kept.
std::string WithoutTrailingZeros(std::string digits) {
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    return digits;
}

}  // namespace

std::string FormatGeneral(double value, int significantDigits) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";
    const int digits = std::clamp(significantDigits, 1, 17);
    // The rounded mantissa and exponent: "d.ddddde[+-]x".
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, std::fabs(value));
    const std::string text = buffer;
    const auto e = text.find('e');
    std::string mantissa;
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] != '.') mantissa += text[i];
    }
    const int exponent = std::atoi(text.c_str() + e + 1);
    const std::string sign = value < 0 ? "-" : "";
    // The mantissa holds `digits` digits, so an exponent below that keeps both substr calls inside
    // it. With 3 digits, 999.9 rounds to 1.00e+03; exponent 3 fails the test and the result is
    // "1E3".
    if (exponent < digits && std::fabs(value) >= 0.00001) {
        std::string whole, fraction;
        if (exponent >= 0) {
            whole = mantissa.substr(0, static_cast<std::size_t>(exponent) + 1);
            fraction = mantissa.substr(static_cast<std::size_t>(exponent) + 1);
        } else {
            whole = "0";
            // For 0.00123 the exponent is -3, so two zeros go in front of the digits 123.
            fraction = std::string(static_cast<std::size_t>(-exponent - 1), '0') + mantissa;
        }
        while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
        return sign + whole + (fraction.empty() ? "" : "." + fraction);
    }
    const std::string kept = WithoutTrailingZeros(mantissa);
    std::string result = sign + kept.substr(0, 1);
    if (kept.size() > 1) result += "." + kept.substr(1);
    return result + "E" + std::to_string(exponent);
}

}  // namespace Korvane
