#include "commands/general/general_cmds.h"

#include "commands/general/general_rows.h"
#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

namespace {
// The command files in the order of the set's listing; the table is ordered by name, so only
// help shows names.
constexpr CmdIntFamily kFamilies[] = {
    SystemCmdRows, ImageTableCmdRows, TimeCmdRows,    RequestCmdRows, ImageFileCmdRows, ScriptCmdRows,
    WordCmdRows,   VarCmdRows,        VarFileCmdRows, CompareCmdRows, MathCmdRows,
};
}  // namespace

void InsertGeneralCmds(KorvsysCmdInt& workspace) {
    StartTimeStampTimer();
    RegisterCommandFamilies(workspace, kFamilies);
}

}  // namespace QZ_Korvcore_V3
