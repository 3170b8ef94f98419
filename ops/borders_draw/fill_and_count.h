#pragma once
// Filling an image with one value and counting the pixels equal to a value.

#include "core/image.h"

namespace QZ_Korvcore_V3 {

// Every pixel becomes `pixel`, written whole (the fourth byte of an 888 colour pixel too).
template <class T>
void SetAllPixels(NumImage<T>& image, const T& pixel);

// The number of pixels equal to `pixel` by the equality of the type: NaN equals nothing,
// -0.0 equals 0.0, colour pixels compare their three channels only.
// Every byte of the pixel buffer becomes 0: the value zero of every pixel type.
void SetToZeros(Image& image);

template <class T>
int CountPixel(const NumImage<T>& image, const T& pixel);

}  // namespace QZ_Korvcore_V3
