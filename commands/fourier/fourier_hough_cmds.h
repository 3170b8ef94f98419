#pragma once
// The Fourier and Hough transform commands, with the Hough best-fit searches.

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

// Registers the commands, without replacing any.
void InsertFourierHoughCmds(KorvsysCmdInt& ws);

}  // namespace QZ_Korvcore_V3
