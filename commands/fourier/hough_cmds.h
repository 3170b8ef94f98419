#pragma once
// The Hough transform and best-fit search commands, in their registration order.

#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

CmdIntRows HoughCmdRows();

}  // namespace QZ_Korvcore_V3
