#pragma once
// Steps the width-rounding builders share: the bar-to-space ratio test of the guard widths, and
// the rounding of every element to a whole number of modules.

#include "ops/barcode/barcode_types.h"

namespace QZ_Korvcore_V3 {

// False when barMean / spaceMean is below 0.7 or above 1.3 (the bounds pass).
bool GuardRatioValid(double barMean, double spaceMean);

// Clears modules, then appends for every element, bar first, k = width / unit + 0.5 truncated
// modules ('1' for a bar, '0' for a space). The first element with k < 1 gives
// BarWidthTooSmall, with k > maxModules BarWidthTooBig; modules then hold the elements before.
BarCodeRes RoundToModules(const BarCodeProfileTab& profile, double unit, int maxModules, BarCodeModules& modules);

}  // namespace QZ_Korvcore_V3
