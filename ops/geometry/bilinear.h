#pragma once
// The bilinear forms of the geometric transforms for the six ordinal pixel types. Each takes a
// PixelInterpolation: NearestPixelInterpolation hands the call to the form for every pixel type
// (zoom.h, rotation.h, rotation_full.h, warp.h, optical_correction.h, roi_rotated.h); any other
// value interpolates between the four source pixels around each position. Integer results are
// truncated toward zero, float results rounded to float.

#include <cstdint>

#include "core/coordinates.h"
#include "core/image.h"
#include "core/transform_options.h"
#include "core/xy_coord.h"

namespace QZ_Korvcore_V3 {

// dest becomes trunc(height x factorY + 0.5) by trunc(width x factorX + 0.5); dest (i, j) samples
// src at (i / factorY, j / factorX), no half-pixel shift. A sample on or past the last source row
// or column interpolates along that row or column only.
template <class T>
void Zoom(const NumImage<T>& src, NumImage<T>& dest, double factorX, double factorY,
          PixelInterpolation interpolation);

// The factor form with newSize's width and height over src's.
template <class T>
void Zoom(const NumImage<T>& src, NumImage<T>& dest, const HeightWidth& newSize, PixelInterpolation interpolation);

// dest gets src's size; dest (x, y) samples src at the point turned by -phi about the centre.
// Positions left of or above the source, or past its last column or row, give `border`; a
// position inside the last column or row takes that pixel without interpolation.
template <class T>
void Rotate(const NumImage<T>& src, NumImage<T>& dest, const XYCoord& centre, double phi, T border,
            PixelInterpolation interpolation);

// dest gets RotateFullHW's size and holds the whole source turned by phi about its pixel (0, 0);
// returns where that pixel lands.
template <class T>
XYCoord RotateFull(const NumImage<T>& src, NumImage<T>& dest, double phi, T border,
                   PixelInterpolation interpolation);

// The rotated rectangle of middle, endpoint1 and endpoint2 cut out upright, the ordinal rotation
// doing the turn with `interpolation`. Errors of the cut-out carry ROI's name.
template <class T>
void ROIR(const NumImage<T>& src, NumImage<T>& dest, const XYCoord& middle, const XYCoord& endpoint1,
          const XYCoord& endpoint2, Orientation orientation, PixelInterpolation interpolation, int border);

// The four-corner perspective warp, its coefficients in single precision. The bilinear path
// accepts any height and width (below 1: an empty dest) and returns false, dest unchanged, only
// when rightTop, leftBottom and rightBottom lie on one line.
template <class T>
bool Warp(const NumImage<T>& src, NumImage<T>& dest, TransformDirection dir, const Coord2D& leftTop,
          const Coord2D& rightTop, const Coord2D& leftBottom, const Coord2D& rightBottom, int height, int width,
          T borderValue, PixelInterpolation interpolation);

// Radial lens correction: dest (x, y) at offset d from the centre samples src at the offset
// d x (1 - t), t = k1 r^2 + k2 r^4 + k3 r^6 with r = |d| in pixels. dest gets src's size.
template <class T>
void OpticalCorrection(const NumImage<T>& src, NumImage<T>& dest, double k1, double k2, double k3, T border,
                       PixelInterpolation interpolation);

}  // namespace QZ_Korvcore_V3
