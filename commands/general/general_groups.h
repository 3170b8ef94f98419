#pragma once
// Families of the general command set: each file hands out its command rows (names, handlers
// and usage texts) in registration order.

#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

CmdIntRows GeneralCmdRows();  // system, time, image table and the requests handled before the table
CmdIntRows ScriptCmdRows();   // stored scripts, encrypted script text, the expected-answer test
CmdIntRows WordCmdRows();     // words and strings
CmdIntRows VarCmdRows();      // variables, arrays and their text files
CmdIntRows CompareCmdRows();  // comparisons and tests of variables
CmdIntRows MathCmdRows();     // numbers, random numbers, coordinates

}  // namespace QZ_Korvcore_V3
