#pragma once
// The command files of the edge set: each hands out its command rows (name, handler, usage
// text), and the set's table lists them in its order.

#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

CmdIntRows EdgeFindingCmdRows();  // edge_finding_cmds.cpp
CmdIntRows GradientCmdRows();     // gradient_cmds.cpp
CmdIntRows CannyMarrCmdRows();    // canny_marr_cmds.cpp

}  // namespace QZ_Korvcore_V3
