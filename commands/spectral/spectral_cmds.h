#pragma once
// The command sets of single-band spectral images: colour-filter-array frames, hue
// normalisation of HSV images, and the vegetation indices.

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

// Each registers its commands, without replacing any.
void InsertCFACmds(KorvsysCmdInt& ws);
void InsertNormaliseHueCmds(KorvsysCmdInt& ws);
void InsertNDVICmds(KorvsysCmdInt& ws);

}  // namespace QZ_Korvcore_V3
