#pragma once
// The labelling, blob, hole and connectivity commands on integer images.

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

// Registers the commands, without replacing any; a name already taken aborts the workspace.
void InsertBlobCmds(KorvsysCmdInt& ws);

}  // namespace QZ_Korvcore_V3
