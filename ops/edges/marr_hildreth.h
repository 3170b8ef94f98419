#pragma once
// Marr-Hildreth edges: the four-neighbour zero crossings of the Laplacian of Gaussian of a
// smoothed copy, kept where the Sobel magnitude of that copy reaches minEdge.

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// dest becomes src's size holding 0 and 1. "src is not initialised" under "MarrHildreth";
// sigmaG is refused by GaussianFilter before dest changes, sigmaLoG by LoGFilter after dest holds
// the thresholded magnitude. A ByteImage response is never negative: its dest is all 0. dest
// may be src.
template <class T>
void MarrHildreth(const OrdImage<T>& src, OrdImage<T>& dest, double sigmaG, double sigmaLoG, T minEdge);

}  // namespace QZ_Korvcore_V3
