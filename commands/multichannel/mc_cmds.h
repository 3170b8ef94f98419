#pragma once
// The multi-channel image commands: construction, reshaping, band access and spectral
// operations on ordinal images whose NrChans gives interleaved bands.

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

// Registers the commands, without replacing any; a name already taken aborts the workspace.
void InsertMultiChannelCmds(KorvsysCmdInt& ws);

}  // namespace QZ_Korvcore_V3
