#pragma once
// The channel words of the colour pixel classes; a value is the channel number (0 first,
// 1 second, 2 third) that the channel operations take.

#include "base/enum_registry.h"

namespace QZ_Korvcore_V3 {

enum class RGBColor : int { Red, Green, Blue };
enum class HSVColor : int { Hue, Saturation, Value };
enum class YUVColor : int { Y, U, V };

}  // namespace QZ_Korvcore_V3

template <>
struct QZ_Util::EnumNames<QZ_Korvcore_V3::RGBColor> {
    static constexpr const char* key = "enum QZ_Korvcore_V3::RGBColor";
    static constexpr const char* list = "Red Green Blue";
};
template <>
struct QZ_Util::EnumNames<QZ_Korvcore_V3::HSVColor> {
    static constexpr const char* key = "enum QZ_Korvcore_V3::HSVColor";
    static constexpr const char* list = "Hue Saturation Value";
};
template <>
struct QZ_Util::EnumNames<QZ_Korvcore_V3::YUVColor> {
    static constexpr const char* key = "enum QZ_Korvcore_V3::YUVColor";
    static constexpr const char* list = "Y U V";
};
