#pragma once
// The commands that accept images of every pixel type.

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

// Registers the commands, without replacing any; a name already taken aborts the workspace.
void InsertAllImageCmds(KorvsysCmdInt& ws);

}  // namespace QZ_Korvcore_V3
