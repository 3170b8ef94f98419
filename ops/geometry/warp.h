#pragma once
// The four-corner perspective warp by the nearest source pixel, all mapping arithmetic in
// single precision.

#include "core/coordinates.h"
#include "core/image.h"
#include "core/transform_options.h"

namespace QZ_Korvcore_V3 {

// ForwardT straightens the quadrilateral of src with these corners into dest of height x width;
// ReverseT (any other value) projects the whole src onto the quadrilateral inside dest of
// height x width. Pixels whose position falls outside src, or on its last row or column, take
// borderValue. Returns false, leaving dest as it was, when the corners define no mapping.
template <class T>
bool Warp(const NumImage<T>& src, NumImage<T>& dest, TransformDirection dir, const Coord2D& leftTop,
          const Coord2D& rightTop, const Coord2D& leftBottom, const Coord2D& rightBottom, int height, int width,
          T borderValue);

// True when rightTop, leftBottom and rightBottom are not on one line (within 100 single-precision
// epsilons); leftTop does not enter the test.
bool WarpCoordsValid(const Coord2D& leftTop, const Coord2D& rightTop, const Coord2D& leftBottom,
                     const Coord2D& rightBottom);

}  // namespace QZ_Korvcore_V3
