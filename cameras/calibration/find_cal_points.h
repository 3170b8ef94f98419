#pragma once
// The dots of a calibration target in a binary image (dots non-zero, background 0), in grid
// order. The target is nrRows x nrCols dots; two of them, next to each other in the first row,
// are markers: dots whose centre pixel is background (rings). The markers give where the grid
// starts and which way its rows run; the walk then follows the measured spacing, each time
// taking the measured centre nearest to where the next dot is expected (used ones included),
// so a target seen in perspective or through a lens is followed while the steps change slowly.

#include "core/coordinates.h"
#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// Blobs (eight-connected) of minPixels to maxPixels pixels count as dots. The result holds
// nrRows rows of nrCols points (two per row when nrCols is 1), row after row in walking order.
// Errors under "FindCalPoints": "nrCols should be >= 1", "third marker found", "no second
// marker found", "not enough circles found"; the labelling's own errors pass through.
template <class T>
Coord2DTab FindCalPoints(const IntImage<T>& image, int nrRows, int nrCols, int minPixels, int maxPixels);

}  // namespace QZ_Korvcore_V3
