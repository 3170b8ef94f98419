#pragma once
// The commands over the four integer image types.

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

// Registers the commands, without replacing any; a name already taken aborts the workspace.
void InsertIntImageCmds(KorvsysCmdInt& ws);

}  // namespace QZ_Korvcore_V3
