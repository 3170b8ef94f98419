#pragma once
// Rotation about a centre pixel by the nearest source pixel, into an image of the source's size.

#include "core/image.h"
#include "core/xy_coord.h"

namespace QZ_Korvcore_V3 {

// dest pixel (x, y) takes src pixel (trunc(((x-xc)·c - (y-yc)·s) + xc + 0.5),
// trunc(((x-xc)·s + (y-yc)·c) + yc + 0.5)) with c = cos(-phi), s = sin(-phi), or `border` where
// that lies outside src. A positive phi turns the picture clockwise on the display. Every centre
// and angle is accepted; a non-finite angle gives an image of border pixels.
template <class T>
void Rotate(const NumImage<T>& src, NumImage<T>& dest, const XYCoord& centre, double phi, T border);

}  // namespace QZ_Korvcore_V3

namespace QZ_Korvcore_V3::geometry_detail {

// The pixel loop both rotations share, over a dest already sized: dest pixel (x, y), with
// dx = x - origin.x and dy = y - origin.y, takes src pixel (trunc(((dx·c - dy·s) + shift.x) + 0.5),
// trunc(((dx·s + dy·c) + shift.y) + 0.5)) or `border`. Parallel by the rule for `op`.
template <class T>
void RotatePixels(const NumImage<T>& src, NumImage<T>& dest, const XYCoord& origin, const XYCoord& shift, double phi,
                  T border, int op);

}  // namespace QZ_Korvcore_V3::geometry_detail
