#pragma once
// The command files of the general set: each hands out its command rows (name, handler, usage
// text), and the set's table lists them in its order.

#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

CmdIntRows SystemCmdRows();      // system_cmds.cpp: system, environment and file system
CmdIntRows ImageTableCmdRows();  // image_table_cmds.cpp: reporting and changing the image table
CmdIntRows TimeCmdRows();        // time_cmds.cpp: time and delays
CmdIntRows RequestCmdRows();     // script_cmds.cpp: the requests handled before the table
CmdIntRows ImageFileCmdRows();   // image_table_files.cpp: image files
CmdIntRows ScriptCmdRows();      // script_cmds.cpp: stored scripts, encrypted script text, the expected-answer test
CmdIntRows WordCmdRows();        // word_cmds.cpp: words and strings
CmdIntRows VarCmdRows();         // var_cmds.cpp: variables and arrays
CmdIntRows VarFileCmdRows();     // var_file_cmds.cpp: arrays and variables in text files
CmdIntRows CompareCmdRows();     // compare_cmds.cpp: comparisons and tests of variables
CmdIntRows MathCmdRows();        // math_cmds.cpp: numbers, random numbers, coordinates

// The process-wide time stamp (time_cmds.cpp): started by the first registration of the set.
void StartTimeStampTimer();

}  // namespace QZ_Korvcore_V3
