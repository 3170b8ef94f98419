#pragma once
// The pixel values of an integer image taken as heights of a relief, drawn as seen from one of
// its sides (the value axis becomes an image axis) or from the back or the front.

#include "core/image_classes.h"
#include "ops/ordinal/ordinal_options.h"

namespace QZ_Korvcore_V3 {

// The level of value v is v / scale; the depth D = max / scale + 1 may not exceed 100000.
// Left/Right: H x D, per row and level the distance from that side to the nearest pixel of the
// level (background W). Top/Bottom: D x W likewise per column (background H). Back: H x W,
// mirrored left to right, D - 1 - level. Front: src divided by scale. Negative values have no
// level in the side views and are left out; distances are stored in the pixel type.
template <class T>
void SwapAxis(const IntImage<T>& src, IntImage<T>& dest, ViewPoint dir, int scale);

}  // namespace QZ_Korvcore_V3
