#pragma once
// Coordinates, pairs and colours in the text forms of korvhost's answers: "(x,y)" and
// "(r,g,b)". The parsers find "(", "," and ")" by first occurrence and consume the text up to
// each, so several coordinates in one answer are read by calling again on what is left.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace Korvane {

// A part that should be a number and is not.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Rounded to the nearest integer, halves to even; -1 for a missing part.
void ParseIntCoord(std::string& text, std::int32_t& x, std::int32_t& y);
// -1.0 and 0.0 for a missing part.
void ParseFloatCoord(std::string& text, double& x, double& y);
void ParseCoordStrings(std::string& text, std::string& a, std::string& b);
// 0 for a part that is missing or not a number; the text is not changed.
void ParseFloatPair(const std::string& text, double& a, double& b);
std::string FloatPairToStr(double a, double b);
// Numbers in the general format: up to 15 significant digits, no superfluous zeros.
std::string FloatToStr(double value);

// red * 65536 + green * 256 + blue; 0 when a mark is missing.
std::int32_t ParseRGB(const std::string& text);
std::string RGBToStr(std::int32_t color);
std::string RGB16ToStr(std::uint16_t c0, std::uint16_t c1, std::uint16_t c2);
void SplitRGB(std::int32_t color, int& red, int& green, int& blue);
// The six types whose display data arrives as 32-bit packed colours.
bool IsColorImageType(const std::string& typeName);

// A decimal number with "." as separator, whatever the locale; EConvertError otherwise.
double StrToFloat(const std::string& text);
// A decimal integer of 32 bits; EConvertError ("'x' is not a valid integer value") otherwise.
std::int32_t StrToInt(const std::string& text);
// A decimal integer; `fallback` when the text is not one.
std::int64_t StrToIntDef(const std::string& text, std::int64_t fallback);

}  // namespace Korvane
