#pragma once
// Nearest-pixel zoom for every pixel type: each destination pixel is a copy of the source pixel
// at the truncated scaled position, without half-pixel centring.

#include "core/image.h"

namespace QZ_Korvcore_V3 {

// dest becomes trunc(height x factorY + 0.5) rows by trunc(width x factorX + 0.5) columns.
// A factor at or below 0.000001 (or NaN) is refused with "factorX <= 0" / "factorY <= 0".
// dest keeps its NrChans and connectivity.
template <class T>
void Zoom(const NumImage<T>& src, NumImage<T>& dest, double factorX, double factorY);

// The factor form with newSize's width and height over src's, so dest gets exactly newSize.
template <class T>
void Zoom(const NumImage<T>& src, NumImage<T>& dest, const HeightWidth& newSize);

}  // namespace QZ_Korvcore_V3
