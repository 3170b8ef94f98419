#pragma once
// The binary morphology commands on integer images.

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

// Registers the commands, without replacing any; a name already taken aborts the workspace.
void InsertMorphologyCmds(KorvsysCmdInt& ws);

}  // namespace QZ_Korvcore_V3
