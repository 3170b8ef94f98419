#include "commands/ordinal/ord_image_cmds.h"

#include "commands/ordinal/ord_rows.h"
#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

namespace {
// The families in registration order, each in the order of its first command in the table.
constexpr CmdIntFamily kFamilies[] = {
    PointArithmeticCmdRows,
    MeasurementCmdRows,
    LineBinningCmdRows,
    PatternCmdRows,
    TransitionCmdRows,
    FlatFieldCmdRows,
    FocusCmdRows,
    ThresholdCmdRows,
    PolarCoordCmdRows,
};
}  // namespace

void InsertOrdImageCmds(KorvsysCmdInt& ws) { RegisterCommandFamilies(ws, kFamilies); }

}  // namespace QZ_Korvcore_V3
