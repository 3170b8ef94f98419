#include "commands/integer/int_image_cmds.h"

#include "commands/integer/int_rows.h"
#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

namespace {
// The command files in the table's order; a command whose operation the library does not offer
// yet is absent.
constexpr CmdIntFamily kFamilies[] = {
    LogicCmdRows,
    LutCmdRows,
    HistogramCmdRows,
    BarcodeCmdRows,
    LocalEqualizeCmdRows,
    IntThresholdCmdRows,
    WatershedCmdRows,
};
}  // namespace

void InsertIntImageCmds(KorvsysCmdInt& ws) { RegisterCommandFamilies(ws, kFamilies); }

}  // namespace QZ_Korvcore_V3
