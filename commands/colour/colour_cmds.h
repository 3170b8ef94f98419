#pragma once
// The colour-channel commands: channel extraction and merging, channel thresholds and contrast
// stretches, false colour and the fast HSV conversions.

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

// Registers the 27 commands, without replacing any.
void InsertColorCmds(KorvsysCmdInt& ws);

}  // namespace QZ_Korvcore_V3
