#pragma once
// The edge commands: gradient and compass operators, Canny and Marr-Hildreth, and edges found
// along lines and circles.

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

// Registers the commands, without replacing any; a name already taken aborts the workspace.
void InsertEdgeCmds(KorvsysCmdInt& ws);

}  // namespace QZ_Korvcore_V3
