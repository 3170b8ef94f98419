/*
 * Sets up the OpenCL command set: InsertOpenCLCmds registers the enum names, puts a fresh
 * environment in place and then passes the row functions in kFamilies to RegisterCommandFamilies.
 */
#include "commands/opencl/opencl_cmds.h"

#include "commands/opencl/opencl_cmd_support.h"
#include "commands/opencl/opencl_rows.h"
#include "opencl/cl_enums.h"
#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

namespace {
// The command files in the table's order.
constexpr CmdIntFamily kFamilies[] = {
    OpenCLEnvCmdRows,
    OpenCLProgramCmdRows,
    OpenCLMemoryCmdRows,
};
}  // namespace

void InsertOpenCLCmds(KorvsysCmdInt& ws) {
    QZ_OpenCL::RegisterOpenCLEnumNames();
    NewOpenCLEnv();
    RegisterCommandFamilies(ws, kFamilies);
}

}  // namespace QZ_Korvcore_V3
