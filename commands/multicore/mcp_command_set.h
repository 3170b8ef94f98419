#pragma once
// The multi-core commands: the settings of the parallel decision, the calibration and its file.

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

// Installs the benchmarks the calibration commands drive (starting the library if needed), then
// registers the commands.
void InsertMCPCmds(KorvsysCmdInt& workspace);

}  // namespace QZ_Korvcore_V3
