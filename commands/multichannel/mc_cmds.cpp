#include "commands/multichannel/mc_cmds.h"

#include "commands/multichannel/mc_rows.h"
#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

namespace {
// The command files in the table's order.
constexpr CmdIntFamily kFamilies[] = {
    SpectralCmdRows, ConstructionCmdRows, ConversionCmdRows, McAccessCmdRows, McRegionCmdRows, McReshapeCmdRows,
};
}  // namespace

void InsertMultiChannelCmds(KorvsysCmdInt& ws) { RegisterCommandFamilies(ws, kFamilies); }

}  // namespace QZ_Korvcore_V3
