#pragma once
// Canny's thin edges: Gaussian smoothing of a copy, Sobel magnitude and direction, non-maximum
// suppression across the direction, and hysteresis thresholding into 0 and 1.

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// dest becomes src's size holding 1 on the kept edges. Refused under "Canny": "src is not
// initialised", and for a ByteImage "operator does not work for images with unsigned pixels";
// sigma outside 0 .. 1000 by GaussianFilter, before dest changes. dest may be src.
template <class T>
void Canny(const IntImage<T>& src, IntImage<T>& dest, double sigma, T low, T high, Connected connected);

}  // namespace QZ_Korvcore_V3
