#pragma once
// Operation codes: one per operation that runs a calibrated parallel loop, generated from the
// rows of parallel/op_codes.def. The value of a code is the position of its name in
// kOpCodeNameList; NrOfOpCodes counts them.
//
// Most codes bear the name of the library operation they calibrate, so the enumerators live in
// a namespace of their own and are written OpCode::Name; the enum stays unscoped so a code
// still indexes the calibration table directly.

namespace QZ_Korvcore_V3 {

namespace op_codes {
enum OpCode : int {
#define KORV_OP(code, factor) code,
#include "parallel/op_codes.def"
#undef KORV_OP
    NrOfOpCodes,
};
}  // namespace op_codes
using op_codes::OpCode;

// The names of the codes in value order, blank-separated, as the enum registry takes them.
inline constexpr const char* kOpCodeNameList =
#define KORV_OP(code, factor) #code " "
#include "parallel/op_codes.def"
#undef KORV_OP
    "NrOfOpCodes";

}  // namespace QZ_Korvcore_V3

#include "base/enum_registry.h"

template <>
struct QZ_Util::EnumNames<QZ_Korvcore_V3::OpCode> {
    static constexpr const char* key = "enum QZ_Korvcore_V3::OpCode";
    static constexpr const char* list = QZ_Korvcore_V3::kOpCodeNameList;
};
