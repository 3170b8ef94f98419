#pragma once
// TEMPORARY: CoordConversion and UseXOrY with their registry names, until core/core_enums.h
// declares them; then this header goes and its includes point there.

#include "core/base/enum_registry.h"

namespace QZ_Korvcore_V3 {

// How a real coordinate becomes a pixel position: truncated toward zero, rounded up (ceiling),
// or rounded half up by truncating x + 0.5.
enum CoordConversion : int { CConv_LeftTop, CConv_RightTop, CConv_LeftBotom, CConv_RightBotom, CConv_Round };

// Which component of a coordinate counts.
enum UseXOrY : int { UseX, UseY };

}  // namespace QZ_Korvcore_V3

template <>
struct QZ_Util::EnumNames<QZ_Korvcore_V3::CoordConversion> {
    static constexpr const char* key = "enum QZ_Korvcore_V3::CoordConversion";
    static constexpr const char* list = "CConv_LeftTop CConv_RightTop CConv_LeftBotom CConv_RightBotom CConv_Round";
};
template <>
struct QZ_Util::EnumNames<QZ_Korvcore_V3::UseXOrY> {
    static constexpr const char* key = "enum QZ_Korvcore_V3::UseXOrY";
    static constexpr const char* list = "UseX UseY ";
};
