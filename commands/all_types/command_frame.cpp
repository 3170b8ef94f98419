#include "commands/all_types/command_frame.h"

namespace QZ_Korvcore_V3 {

void RaiseInputError(const std::string& operation) { throw Error(operation, "input error"); }

void CheckInput(const std::istream& args, const std::string& operation) {
    if (args.fail()) RaiseInputError(operation);
}

std::string UnsupportedTypeText(KorvsysCmdInt& ws, const AllTypeDispatch& cmd, const std::string& name) {
    return cmd.unsupportedText + GetImageTypeByName(ws, name);
}

}  // namespace QZ_Korvcore_V3
