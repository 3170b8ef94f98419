#include "commands/filters/filter_cmds.h"

#include "commands/filters/filter_rows.h"
#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

namespace {
// The command files in the table's order; a command whose operation the library does not offer
// yet is absent.
constexpr CmdIntFamily kFamilies[] = {
    ConvolutionCmdRows,
    GaussianCmdRows,
    MarkedAndRadiusCmdRows,
    NeighbourhoodCmdRows,
    SuppressionSnnCmdRows,
};
}  // namespace

void InsertFilterCmds(KorvsysCmdInt& ws) { RegisterCommandFamilies(ws, kFamilies); }

}  // namespace QZ_Korvcore_V3
