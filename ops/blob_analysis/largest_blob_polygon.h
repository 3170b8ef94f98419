#pragma once
// Polygon approximation of the outer boundary of an image's largest blob.

#include <cstdint>

#include "core/coordinates.h"
#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// Labels a framed copy of `image` (non-zero pixels are objects) with `connected`, takes the blob
// of the largest area (of equal areas, the one the descending area sort puts first), traces its
// boundary and appends the vertices of its approximation, in the coordinates of `image`, as the
// chain form does. No blob: 0 and `vertices` untouched. "[ApproxPolygon] image is not
// initialised"; the errors of the chain form and of the blob analysis pass through.
template <class T>
std::int32_t ApproxPolygon(const IntImage<T>& image, Connected connected, double minDistance,
                           std::int32_t maxVertices, XYCoordTab& vertices);

}  // namespace QZ_Korvcore_V3
