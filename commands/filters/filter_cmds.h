#pragma once
// The filter commands over neighbourhoods and masks.

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

// Registers the commands, without replacing any; a name already taken aborts the workspace.
void InsertFilterCmds(KorvsysCmdInt& ws);

}  // namespace QZ_Korvcore_V3
