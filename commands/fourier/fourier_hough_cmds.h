#pragma once
// The Fourier and Hough transform commands; the Hough ones join when their operations exist.

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

// Registers the commands, without replacing any.
void InsertFourierHoughCmds(KorvsysCmdInt& ws);

}  // namespace QZ_Korvcore_V3
