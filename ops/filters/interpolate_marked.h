#pragma once
// Filling marked pixels: dest is a copy of src in which every inner pixel equal to `value` takes
// the mean of those of its eight neighbours in src that differ from it (it stays marked when all
// eight are marked). The outermost rows and columns are copied unchanged. Neighbours are read
// from src only, so one call fills holes at most two pixels wide. Runs on the calling thread.

#include "core/image.h"

namespace QZ_Korvcore_V3 {

// Under "InterpolateAtSpecificPixel": "src is not initialised", "src and dest are the same
// image"; an image of one row or one column is refused by the strip step ("FixEdges").
// Integer means truncate toward zero; real ones add the neighbours in row order and divide once.
template <class T>
void InterpolateAtSpecificPixel(const NumImage<T>& src, NumImage<T>& dest, T value);

}  // namespace QZ_Korvcore_V3
