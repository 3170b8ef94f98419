#pragma once
// The command files of the integer set: each hands out its command rows (name, handler, usage
// text), and the set's table lists them in its order.

#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

CmdIntRows LogicCmdRows();          // logic_cmds.cpp
CmdIntRows LutCmdRows();            // lut_cmds.cpp
CmdIntRows HistogramCmdRows();      // histogram_cmds.cpp
CmdIntRows BarcodeCmdRows();        // barcode_cmds.cpp
CmdIntRows LocalEqualizeCmdRows();  // local_equalize_cmds.cpp
CmdIntRows IntThresholdCmdRows();   // threshold_cmds.cpp
CmdIntRows WatershedCmdRows();      // watershed_cmds.cpp

}  // namespace QZ_Korvcore_V3
