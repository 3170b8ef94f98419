#pragma once
// The built-in command sets in the order the workspace registers them.

#include <span>

#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3 {

std::span<const CommandSetRegistration> BuiltInCommandSets();

}  // namespace QZ_Korvcore_V3
