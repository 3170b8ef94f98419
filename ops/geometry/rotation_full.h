#pragma once
// Rotation about the origin into an image large enough for the whole rotated source.

#include "core/image.h"
#include "core/xy_coord.h"

namespace QZ_Korvcore_V3 {

// The size of the destination for rotating `image` by phi, four pixels of margin on every
// side; `offset` receives where the source origin lands. A non-finite angle gives 8 x 8 and
// (4, 4). Sizes beyond the 32-bit range come back as the largest 32-bit value.
HeightWidth RotateFullHW(const Image& image, double phi, XYCoord& offset);

// dest becomes RotateFullHW's size; pixel (x, y) takes src pixel
// (trunc((x-ox)·c - (y-oy)·s + 0.5), trunc((x-ox)·s + (y-oy)·c + 0.5)) with c = cos(-phi),
// s = sin(-phi), or `border` outside src. Returns the offset (ox, oy).
template <class T>
XYCoord RotateFull(const NumImage<T>& src, NumImage<T>& dest, double phi, T border);

}  // namespace QZ_Korvcore_V3
