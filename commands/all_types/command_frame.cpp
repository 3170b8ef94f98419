/*
 * Builds the answer for an unsupported image type by formatting an Error without throwing it;
 * twoBlanks adds one blank to the one Error writes.
 */
#include "commands/all_types/command_frame.h"

namespace QZ_Korvcore_V3 {

std::string UnsupportedTypeText(KorvsysCmdInt& ws, const AllTypeDispatch& cmd, const std::string& name) {
    const char* bracketed = cmd.unsupportedName != nullptr ? cmd.unsupportedName : cmd.operation;
    const std::string message = cmd.twoBlanks ? " does not support image type " : "does not support image type ";
    return Error(bracketed, message + GetImageTypeByName(ws, name)).what();
}

}  // namespace QZ_Korvcore_V3
