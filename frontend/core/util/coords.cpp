/*
 * Converts between text and numbers, coordinate pairs and packed colours. The coordinate parsers
 * that take the text by reference consume it up to and including the closing bracket, so repeated
 * calls walk through a list of pairs; a missing bracket or comma empties the text, which ends such
 * a walk. StrToFloat and StrToInt throw EConvertError on bad input, while StrToIntDef returns the
 * fallback.
 */
#include "frontend/core/util/coords.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "frontend/core/util/format_general.h"
#include "frontend/core/util/words.h"

namespace Korvane {
namespace {

// Cuts the text up to `mark`; the part before it in `part`. False (text untouched) without it.
bool CutAt(std::string& text, char mark, std::string& part) {
    const auto at = text.find(mark);
    if (at == std::string::npos) return false;
    part = text.substr(0, at);
    text.erase(0, at + 1);
    return true;
}

std::int32_t RoundHalfEven(double value) {
    const double rounded = std::nearbyint(value);  // the default rounding mode: halves to even
    // The negated test also catches NaN, for which both comparisons are false. Halves go to the
    // even neighbour: 2.5 gives 2 and 3.5 gives 4.
    if (!(rounded >= std::numeric_limits<std::int32_t>::min() && rounded <= std::numeric_limits<std::int32_t>::max())) {
        throw EConvertError("coordinate out of range: " + FloatToStr(value));
    }
    return static_cast<std::int32_t>(rounded);
}

}  // namespace

double StrToFloat(const std::string& text) {
    const std::string s = Trim(text);
    const char* begin = s.data();
    // std::from_chars does not accept a leading plus sign, so it is skipped here.
    if (!s.empty() && s[0] == '+') ++begin;
    double value = 0;
    const auto [end, error] = std::from_chars(begin, s.data() + s.size(), value);
    // The whole trimmed text must be used up: "1.5x" stops at the x and is refused.
    if (s.empty() || error != std::errc() || end != s.data() + s.size()) {
        throw EConvertError("'" + text + "' is not a valid floating point value");
    }
    return value;
}

std::int32_t StrToInt(const std::string& text) {
    // The fallback lies one above the 32-bit range, so text that is no number fails the same range
    // check as a number that is too large.
    const std::int64_t value = StrToIntDef(text, std::int64_t{INT32_MAX} + 1);
    if (value < INT32_MIN || value > INT32_MAX) throw EConvertError("'" + text + "' is not a valid integer value");
    return static_cast<std::int32_t>(value);
}

std::int64_t StrToIntDef(const std::string& text, std::int64_t fallback) {
    const std::string s = Trim(text);
    const char* begin = s.data();
    if (!s.empty() && s[0] == '+') ++begin;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(begin, s.data() + s.size(), value);
    if (s.empty() || error != std::errc() || end != s.data() + s.size()) return fallback;
    return value;
}

// "(3.5,7) (1,2)" gives x 4 and y 7 and leaves " (1,2)" for the next call. Without an opening
// bracket and a later comma both stay -1; without the closing bracket x is set and y stays -1. A
// part that is no number throws, with the text already cut.
void ParseIntCoord(std::string& text, std::int32_t& x, std::int32_t& y) {
    double fx = 0, fy = 0;
    std::string skipped, a, b;
    x = y = -1;
    if (!CutAt(text, '(', skipped) || text.find(',') == std::string::npos) {
        text.clear();
        return;
    }
    CutAt(text, ',', a);
    fx = StrToFloat(a);
    x = RoundHalfEven(fx);
    if (!CutAt(text, ')', b)) {
        text.clear();
        return;
    }
    fy = StrToFloat(b);
    y = RoundHalfEven(fy);
}

void ParseFloatCoord(std::string& text, double& x, double& y) {
    std::string skipped, a, b;
    // Unlike in ParseIntCoord, only x is preset to -1; y starts at 0.
    x = -1.0;
    y = 0.0;
    if (!CutAt(text, '(', skipped) || text.find(',') == std::string::npos) {
        text.clear();
        return;
    }
    CutAt(text, ',', a);
    x = StrToFloat(a);
    if (!CutAt(text, ')', b)) {
        text.clear();
        return;
    }
    y = StrToFloat(b);
}

void ParseCoordStrings(std::string& text, std::string& a, std::string& b) {
    std::string skipped;
    a.clear();
    b.clear();
    if (!CutAt(text, '(', skipped) || text.find(',') == std::string::npos) {
        text.clear();
        return;
    }
    CutAt(text, ',', a);
    // Without the closing bracket, a keeps the first part and b stays empty.
    if (!CutAt(text, ')', b)) text.clear();
}

// Works on a copy and does not let EConvertError out. A bad first number leaves both at 0; a bad
// second one, or a missing closing bracket, keeps a and leaves b at 0.
void ParseFloatPair(const std::string& text, double& a, double& b) {
    std::string copy = text, skipped, partA, partB;
    a = b = 0;
    if (!CutAt(copy, '(', skipped) || copy.find(',') == std::string::npos) return;
    CutAt(copy, ',', partA);
    try {
        a = StrToFloat(partA);
    } catch (const EConvertError&) {
        a = 0;
        return;
    }
    if (!CutAt(copy, ')', partB)) return;
    try {
        b = StrToFloat(partB);
    } catch (const EConvertError&) {
        b = 0;
    }
}

std::string FloatToStr(double value) { return FormatGeneral(value, 15); }

std::string FloatPairToStr(double a, double b) { return "(" + FloatToStr(a) + "," + FloatToStr(b) + ")"; }

std::int32_t ParseRGB(const std::string& text) {
    std::string copy = text, skipped, red, green, blue;
    if (!CutAt(copy, '(', skipped) || !CutAt(copy, ',', red) || !CutAt(copy, ',', green) || !CutAt(copy, ')', blue)) {
        return 0;
    }
    // "(1,2,3)" gives 65536 + 512 + 3 = 66051. A channel that is no number counts as 0.
    const std::int64_t value =
        StrToIntDef(red, 0) * 65536 + StrToIntDef(green, 0) * 256 + StrToIntDef(blue, 0);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));  // callers pass 0..255 channels
}

std::string RGBToStr(std::int32_t color) {
    int red, green, blue;
    SplitRGB(color, red, green, blue);
    return "(" + std::to_string(red) + "," + std::to_string(green) + "," + std::to_string(blue) + ")";
}

// The last argument is written first: 1, 2 and 3 give "(3,2,1)".
std::string RGB16ToStr(std::uint16_t c0, std::uint16_t c1, std::uint16_t c2) {
    return "(" + std::to_string(c2) + "," + std::to_string(c1) + "," + std::to_string(c0) + ")";
}

void SplitRGB(std::int32_t color, int& red, int& green, int& blue) {
    // The masks drop the top byte, so -1 splits into 255, 255 and 255.
    const auto c = static_cast<std::uint32_t>(color);
    red = static_cast<int>((c >> 16) & 255);
    green = static_cast<int>((c >> 8) & 255);
    blue = static_cast<int>(c & 255);
}

// The match is exact, including case; any other type name gives false.
bool IsColorImageType(const std::string& typeName) {
    for (const char* name : {"RGB888Image", "HSV888Image", "YUV888Image", "RGB161616Image", "HSV161616Image",
                             "YUV161616Image"}) {
        if (typeName == name) return true;
    }
    return false;
}

}  // namespace Korvane
