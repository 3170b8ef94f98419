#pragma once
// The command files of the OpenCL set: each hands out its command rows (name, handler, usage
// text), and the set's table lists them in its order.

#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

CmdIntRows OpenCLEnvCmdRows();      // env_cmds.cpp
CmdIntRows OpenCLProgramCmdRows();  // program_cmds.cpp
CmdIntRows OpenCLMemoryCmdRows();   // memory_cmds.cpp

}  // namespace QZ_Korvcore_V3
