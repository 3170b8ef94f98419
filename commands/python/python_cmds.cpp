#include "commands/python/python_cmds.h"

#include "commands/python/python_handlers.h"
#include "workspace/command_rows.h"
#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3 {

namespace {
// The usage texts as the help shows them: two fields without a blank between them where they
// are written so.
constexpr CmdIntRow kRows[] = {
    {"pystart", PyStartCmd, ""},
    {"pystop", PyStopCmd, ""},
    {"pyeval", PyEvalCmd, "<returntype><cmd>"},
    {"pyexec", PyExecCmd, "<cmd>"},
    {"pyexecfile", PyExecFileCmd, "<returntype><filename>"},
    {"pycwd", PyCWDCmd, "<path>"},
    {"pypwd", PyPWDCmd, ""},
    {"pyimagetonp", PyImageToNpCmd, "<imageName><npName>"},
    {"pynptoimage", PyNpToImageCmd, "<npName><imageName>"},
    {"readnumpy", ReadNumPyCmd, "<imageName> <fileName>"},
    {"writenumpy", WriteNumPyCmd, "<imageName> <fileName>"},
};
}  // namespace

void InsertPythonCmds(KorvsysCmdInt& ws) { RegisterCommandRows(ws, &ws, kRows, false); }

}  // namespace QZ_Korvcore_V3
