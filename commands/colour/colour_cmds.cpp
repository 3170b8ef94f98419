#include "commands/colour/colour_cmds.h"

#include "commands/colour/colour_rows.h"
#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

namespace {
// The command files in the table's order.
constexpr CmdIntFamily kFamilies[] = {
    FalseColourFastHsvCmdRows,
    ThresholdStretchCmdRows,
    ChannelCmdRows,
};
}  // namespace

void InsertColorCmds(KorvsysCmdInt& ws) { RegisterCommandFamilies(ws, kFamilies); }

}  // namespace QZ_Korvcore_V3
