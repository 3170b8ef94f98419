#include "commands/classifiers/classifier_cmds.h"

#include "commands/classifiers/classifier_rows.h"
#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

namespace {
// The command files in the table's order; usage texts exactly as shown by help.
constexpr CmdIntFamily kFamilies[] = {
    NetworkCreationCmdRows,
    NetworkCmdRows,
    ClassSetCmdRows,
    ClassSetQueryCmdRows,
    ClassSetRemovalCmdRows,
};
}  // namespace

void InsertBPNCmds(KorvsysCmdInt& ws) { RegisterCommandFamilies(ws, kFamilies); }

}  // namespace QZ_Korvcore_V3
