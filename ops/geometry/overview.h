#pragma once
// The nested overview: the whole image scaled down, overlaid by centred frames that show ever
// smaller central parts at ever larger scales, the innermost at the source's own scale.

#include "core/image.h"

namespace QZ_Korvcore_V3 {

// dest becomes size (a width of 0 keeps src's aspect ratio), no larger than src, holding src
// zoomed to it and then the frames of levels 2 .. nrLevels. The zooms, cuts and insertions are
// Zoom, ROI and Insert, whose errors pass through under their own names.
template <class T>
void HawkEye(const NumImage<T>& src, NumImage<T>& dest, const HeightWidth& size, int nrLevels);

}  // namespace QZ_Korvcore_V3
