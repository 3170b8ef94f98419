#pragma once
// The positions of the pixels of an ordinal image whose values lie in a closed range.

#include "core/coordinates.h"
#include "core/image.h"

namespace QZ_Korvcore_V3 {

// Empties tab, then appends (x, y) of every pixel v with low <= v <= high in row order (none
// when low > high; NaN never qualifies); returns the count.
template <class T>
int XYCoordTabFromImage(const NumImage<T>& image, XYCoordTab& tab, T low, T high);

}  // namespace QZ_Korvcore_V3
