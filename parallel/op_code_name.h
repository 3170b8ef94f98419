#pragma once
// Operation codes by name, as the calibration file and the commands give them.

#include <string>

#include "parallel/op_code.h"

namespace QZ_Korvcore_V3 {

// The code named `name` (case-sensitive). NrOfOpCodes names no table entry and is refused
// with the same error as an unknown name: "[StrToEnum] illegal value for parameter, value = ".
OpCode OpCodeFromName(const std::string& name);

// The name of a code as the name list spells it.
std::string OpCodeName(OpCode op);

}  // namespace QZ_Korvcore_V3
