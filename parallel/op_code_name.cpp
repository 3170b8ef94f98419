/*
 * Translates operation codes to and from their names through the enum registry.
 */
#include "parallel/op_code_name.h"

#include "base/error.h"

namespace QZ_Korvcore_V3 {

OpCode OpCodeFromName(const std::string& name) {
    const int code = QZ_Util::StrToEnum<OpCode>(name);
    // The name list also holds this count, one past the last table index.
    if (code == OpCode::NrOfOpCodes) throw QZ_Util::Error("[StrToEnum] illegal value for parameter, value = " + name);
    return static_cast<OpCode>(code);
}

std::string OpCodeName(OpCode op) { return QZ_Util::EnumToStr<OpCode>(op); }

}  // namespace QZ_Korvcore_V3
