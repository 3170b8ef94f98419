#pragma once
// An ordinal image sampled along a straight line: nrOfPixels equally spaced points from start to
// end, both included, each interpolated bilinearly from its four neighbours. A point whose
// neighbours leave the image at the right or the bottom takes its own pixel uninterpolated; a
// point outside the image gives 0. coords receives the sample positions.

#include <vector>

#include "core/coordinates.h"
#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// dest becomes 1 x nrOfPixels.
template <class T>
void ResampleLineToImage(const OrdImage<T>& src, OrdImage<T>& dest, const Coord2D& start, const Coord2D& end,
                         int nrOfPixels, Coord2DTab& coords);

// The same without the positions, each computed as it is sampled: nothing of the line's
// length is held besides dest.
template <class T>
void ResampleLineToImage(const OrdImage<T>& src, OrdImage<T>& dest, const Coord2D& start, const Coord2D& end,
                         int nrOfPixels);

template <class T>
void ResampleLineToTab(const OrdImage<T>& src, const Coord2D& start, const Coord2D& end, int nrOfPixels,
                       Coord2DTab& coords, std::vector<T>& values);

}  // namespace QZ_Korvcore_V3
