#pragma once
// The positions of the pixels of one value.

#include "core/coordinates.h"
#include "core/image.h"

namespace QZ_Korvcore_V3 {

// Empties tab, then appends (x, y) of every pixel equal to `pixel` in row order; returns the
// count. Floating parts compare as numbers (NaN matches nothing, -0 matches +0); colour pixels
// compare their three channels.
template <class T>
int XYCoordTabFromImage(const NumImage<T>& image, XYCoordTab& tab, T pixel);

}  // namespace QZ_Korvcore_V3
