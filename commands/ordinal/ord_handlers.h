#pragma once
// The command families of the ordinal table; each family's command file hands out its rows, in
// the order the table lists them.

#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

CmdIntRows PointArithmeticCmdRows();
CmdIntRows MeasurementCmdRows();
CmdIntRows LineBinningCmdRows();
CmdIntRows PatternCmdRows();
CmdIntRows TransitionCmdRows();
CmdIntRows FlatFieldCmdRows();
CmdIntRows FocusCmdRows();
CmdIntRows ThresholdCmdRows();
CmdIntRows PolarCoordCmdRows();

}  // namespace QZ_Korvcore_V3
