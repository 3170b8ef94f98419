#pragma once
// How the workspace treats a request: whether it echoes requests and answers on the console,
// and whether answers go out as they are or as comma-separated values.

#include "base/enum_registry.h"

namespace QZ_Korvcore_V3 {

enum class EchoMode : int { EchoOn, EchoOff };
enum class LogMode : int { LogNormal, LogCSV };

}  // namespace QZ_Korvcore_V3

template <>
struct QZ_Util::EnumNames<QZ_Korvcore_V3::EchoMode> {
    static constexpr const char* key = "enum QZ_Korvcore_V3::EchoMode";
    static constexpr const char* list = "EchoOn EchoOff";
};
template <>
struct QZ_Util::EnumNames<QZ_Korvcore_V3::LogMode> {
    static constexpr const char* key = "enum QZ_Korvcore_V3::LogMode";
    static constexpr const char* list = "LogNormal LogCSV";
};
