#pragma once
// The command files of the Python set: each hands out its command rows (name, handler, usage
// text), and the set's table lists them in its order. The usage texts are as the help shows
// them: two fields without a blank between them where they are written so.

#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

CmdIntRows PythonCodeCmdRows();   // python_code_cmds.cpp
CmdIntRows PythonArrayCmdRows();  // python_array_cmds.cpp
CmdIntRows NumPyFileCmdRows();    // numpy_file_cmds.cpp

}  // namespace QZ_Korvcore_V3
