#include "commands/edges/edge_cmds.h"

#include "commands/edges/edge_rows.h"
#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

namespace {
// The command files in the table's order.
constexpr CmdIntFamily kFamilies[] = {
    EdgeFindingCmdRows,
    GradientCmdRows,
    CannyMarrCmdRows,
};
}  // namespace

void InsertEdgeCmds(KorvsysCmdInt& ws) { RegisterCommandFamilies(ws, kFamilies); }

}  // namespace QZ_Korvcore_V3
