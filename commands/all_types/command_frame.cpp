#include "commands/all_types/command_frame.h"

namespace QZ_Korvcore_V3 {

std::string UnsupportedTypeText(KorvsysCmdInt& ws, const AllTypeDispatch& cmd, const std::string& name) {
    return cmd.unsupportedText + GetImageTypeByName(ws, name);
}

}  // namespace QZ_Korvcore_V3
