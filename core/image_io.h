#pragma once
// The two forms of the pixel block of the image stream format: the caller names the form, the
// reader does not detect it.

#include "base/enum_registry.h"

namespace QZ_Korvcore_V3 {

enum class IOType : int { BinIO, AsciiIO };

}  // namespace QZ_Korvcore_V3

template <>
struct QZ_Util::EnumNames<QZ_Korvcore_V3::IOType> {
    static constexpr const char* key = "enum QZ_Korvcore_V3::IOType";
    static constexpr const char* list = "BinIO AsciiIO";
};
