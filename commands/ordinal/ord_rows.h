#pragma once
// The command files of the ordinal set: each hands out its command rows (name, handler, usage
// text), and the set's table lists them in its order.

#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

CmdIntRows PointArithmeticCmdRows();  // point_arith_cmds.cpp
CmdIntRows MeasurementCmdRows();      // measurement_cmds.cpp
CmdIntRows LineBinningCmdRows();      // line_binning_cmds.cpp
CmdIntRows PatternCmdRows();          // pattern_cmds.cpp
CmdIntRows TransitionCmdRows();       // transition_cmds.cpp
CmdIntRows FlatFieldCmdRows();        // flat_field_cmds.cpp
CmdIntRows FocusCmdRows();            // focus_cmds.cpp
CmdIntRows ThresholdCmdRows();        // threshold_cmds.cpp
CmdIntRows PolarCoordCmdRows();       // polar_coord_cmds.cpp

}  // namespace QZ_Korvcore_V3
