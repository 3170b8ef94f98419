#pragma once
// Correction of radial lens distortion with a polynomial in the squared distance from the centre.

#include "core/image.h"

namespace QZ_Korvcore_V3 {

// dest gets src's size. Destination pixel (i, j) at offset d from the centre samples the source at
// the offset d x (1 - F), F = k1 s + k2 s^2 + k3 s^3 with s = |d|^2 in pixels, truncated toward
// zero; `border` where that lies outside the source (its last row and column are never sampled).
template <class T>
void OpticalCorrection(const NumImage<T>& src, NumImage<T>& dest, double k1, double k2, double k3, const T& border);

}  // namespace QZ_Korvcore_V3
