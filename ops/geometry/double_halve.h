#pragma once
// Doubling and halving the size of an image in both directions.

#include "core/image.h"
#include "core/transform_options.h"

namespace QZ_Korvcore_V3 {

// dest becomes 2h x 2w. NearestPixelInterpolation repeats every source pixel into a 2 x 2 block;
// any other value keeps each source pixel at the even position and fills the three others with
// the means of it and its right, lower and diagonal neighbours (the last row and column repeat
// themselves), in the pixel type's own sum and division.
template <class T>
void Enlarge2(const NumImage<T>& src, NumImage<T>& dest, PixelInterpolation interpolation);

// dest becomes (h / 2) x (w / 2); pixel (r, c) is source pixel (2r + 1, 2c + 1). A source with
// fewer than two rows or columns is refused with "src image too small".
template <class T>
void Reduce2(const NumImage<T>& src, NumImage<T>& dest);

}  // namespace QZ_Korvcore_V3
