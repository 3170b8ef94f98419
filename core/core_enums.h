#pragma once
// Enums of the image library that are named by words in commands, files and answers, with
// their name lists for the enum registry. The value of a name is its position in the list.

#include "core/base/enum_registry.h"

namespace QZ_Korvcore_V3 {

enum EchoMode : int { EchoOn, EchoOff };
enum LogMode : int { LogNormal, LogCSV };
enum IOType : int { BinIO, AsciiIO };
enum CFAType : int { BayerGB, BayerGR, BayerBG, BayerRG };
enum DisplayLUT : int { Default, Stretch, Clip, Binary, Labelled, FloatLinear, FloatLog };
enum CoordConversion : int { CConv_LeftTop, CConv_RightTop, CConv_LeftBotom, CConv_RightBotom, CConv_Round };
enum UseXOrY : int { UseX, UseY };
enum RGBColor : int { Red, Green, Blue };
enum HSVColor : int { Hue, Saturation, Value };
enum YUVColor : int { Y, U, V };
enum PyReturnType : int { None, String, Integer, Float, Bool };

}  // namespace QZ_Korvcore_V3

#define KORV_ENUM_NAMES(Type, names)                                 \
    template <>                                                      \
    struct QZ_Util::EnumNames<QZ_Korvcore_V3::Type> {                \
        static constexpr const char* key = "enum QZ_Korvcore_V3::" #Type; \
        static constexpr const char* list = names;                   \
    }

KORV_ENUM_NAMES(EchoMode, "EchoOn EchoOff");
KORV_ENUM_NAMES(LogMode, "LogNormal LogCSV");
KORV_ENUM_NAMES(IOType, "BinIO AsciiIO");
KORV_ENUM_NAMES(CFAType, "BayerGB BayerGR BayerBG BayerRG");
KORV_ENUM_NAMES(DisplayLUT, "Default Stretch Clip Binary Labelled FloatLinear FloatLog");
KORV_ENUM_NAMES(CoordConversion, "CConv_LeftTop CConv_RightTop CConv_LeftBotom CConv_RightBotom CConv_Round");
KORV_ENUM_NAMES(UseXOrY, "UseX UseY ");
KORV_ENUM_NAMES(RGBColor, "Red Green Blue");
KORV_ENUM_NAMES(HSVColor, "Hue Saturation Value");
KORV_ENUM_NAMES(YUVColor, "Y U V");
KORV_ENUM_NAMES(PyReturnType, "None String Integer Float Bool");

#undef KORV_ENUM_NAMES
