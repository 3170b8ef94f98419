#pragma once
// Cyclic shifts of a whole image: what leaves one edge comes back at the opposite one.

#include "core/image.h"
#include "core/xy_coord.h"

namespace QZ_Korvcore_V3 {

// dest gets src's size and its diagonally opposite quadrants exchanged: the cyclic shift by half
// the width and half the height. An odd height or width is refused with "height and width should
// be even" after dest was resized.
template <class T>
void SwapQuadrants(const NumImage<T>& src, NumImage<T>& dest);

// dest gets src's size; source pixel (x, y) lands on ((x + shift.x) mod width, (y + shift.y) mod
// height). Every shift is accepted, negative ones counting from the other side.
template <class T>
void TranslateCyclic(const NumImage<T>& src, NumImage<T>& dest, XYCoord shift);

}  // namespace QZ_Korvcore_V3
