#pragma once
// Thinning an image in place without changing its size.

#include "core/image.h"

namespace QZ_Korvcore_V3 {

// Keeps the pixels whose row and column are both multiples of rate and zeroes every other one;
// a rate below 1 fails with "rate should be > 0" and changes nothing.
template <class T>
void Resample(NumImage<T>& image, int rate);

// Copies every even row over the odd row below it; an odd last row stays.
template <class T>
void DeInterlace(NumImage<T>& image);

}  // namespace QZ_Korvcore_V3
