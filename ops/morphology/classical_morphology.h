#pragma once
// The classical dilation and erosion over the eight neighbours of a pixel, governed by a
// neighbour count from 0 to 8. The one-pixel frame of the result is 0; the interior follows:
//   dilation: src exactly 1 gives 1, else 1 when at least nrNeighbours neighbours are exactly 1;
//   erosion:  src 0 gives 0, else 0 when at least nrNeighbours neighbours are 0.
// Refused under the operation's name: a src without pixels ("image is not initialised"), dest
// being src, a count outside 0 to 8 ("invalid nr of nrNeighbours"); an image one pixel high or
// wide under "FixEdges". Runs on the calling thread.

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

template <class T>
void Dilation(const IntImage<T>& src, IntImage<T>& dest, int nrNeighbours);
template <class T>
void Erosion(const IntImage<T>& src, IntImage<T>& dest, int nrNeighbours);

}  // namespace QZ_Korvcore_V3
