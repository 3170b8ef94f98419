#include "commands/filters/filter_cmds.h"

#include "commands/filters/filter_rows.h"
#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

namespace {
// The command files in the table's order.
constexpr CmdIntFamily kFamilies[] = {
    ConvolutionCmdRows,
    FourierFilterCmdRows,
    GaussianCmdRows,
    MarkedAndRadiusCmdRows,
    NeighbourhoodCmdRows,
    SuppressionSnnCmdRows,
};
}  // namespace

void InsertFilterCmds(KorvsysCmdInt& ws) { RegisterCommandFamilies(ws, kFamilies); }

}  // namespace QZ_Korvcore_V3
