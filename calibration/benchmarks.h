#pragma once
// Puts the benchmark of every operation that has one into the calibration's benchmark table.

namespace QZ_Korvcore_V3 {

// Starts the library if it has not started, then installs the benchmarks into mcpCalib.cmdTab
// (now and whenever the table is built again). Call it once before the first calibration.
void InstallBenchmarks();

}  // namespace QZ_Korvcore_V3
