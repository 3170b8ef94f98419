#pragma once
// The Python and NumPy commands: the embedded interpreter, images as NumPy arrays, and images as
// .npy files.

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

// Registers the eleven commands, without replacing any: the last set the workspace registers.
void InsertPythonCmds(KorvsysCmdInt& ws);

}  // namespace QZ_Korvcore_V3
