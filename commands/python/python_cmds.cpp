#include "commands/python/python_cmds.h"

#include "commands/python/python_rows.h"
#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

namespace {
// The command files in the table's order.
constexpr CmdIntFamily kFamilies[] = {
    PythonCodeCmdRows,
    PythonArrayCmdRows,
    NumPyFileCmdRows,
};
}  // namespace

void InsertPythonCmds(KorvsysCmdInt& ws) { RegisterCommandFamilies(ws, kFamilies); }

}  // namespace QZ_Korvcore_V3
