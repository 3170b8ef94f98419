#pragma once
// The blob-analysis commands on labelled integer images: tables of blob features as text or in
// an array variable, and measurement images.

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

// Registers the commands, without replacing any; a name already taken aborts the workspace.
void InsertBlobAnalysisCmds(KorvsysCmdInt& ws);

}  // namespace QZ_Korvcore_V3
