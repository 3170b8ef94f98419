#pragma once
// The pattern-matcher commands (pm_...) and the two blob searches on named images.

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

// findoccludedblob and findblob first, then the pm_ commands; none replaces a name.
void InsertPatternMatchCmds(KorvsysCmdInt& ws);

}  // namespace QZ_Korvcore_V3
