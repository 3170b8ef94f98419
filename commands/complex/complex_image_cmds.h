#pragma once
// The complex-image commands: construction, conjugation and conversion to an ordinal image.

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

// Registers the commands, without replacing any.
void InsertComplexImageCmds(KorvsysCmdInt& ws);

}  // namespace QZ_Korvcore_V3
