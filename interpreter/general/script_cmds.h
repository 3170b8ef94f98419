#pragma once
// The script management commands of the general command set: stored scripts, encrypted
// script text, local-variable numbers and the expected-answer test.

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

void InsertScriptCmds(KorvsysCmdInt& workspace);

}  // namespace QZ_Korvcore_V3
