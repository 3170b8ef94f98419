#pragma once
// Sub-pixel corners of a roughly axis-parallel rectangle: each side is measured as a straight
// edge (FindEdgeLine) in a band of margin pixels either side of the rough side, and the corners
// are the intersections of neighbouring side lines.

#include "core/coordinates.h"
#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// cornerTab: topLeft, topRight, botLeft, botRight. newCornerTab gets the refined corners in that
// order, each clamped into 0 .. width and 0 .. height. Returns the sum of the four sides' point
// counts. Corners closer than margin to a border are searched on a copy extended by 2 margin on
// every side. Refused under "RefineCornersRectangle" before anything is searched; errors of the
// side searches pass through and leave newCornerTab as it was.
template <class T>
int RefineCornersRectangle(const OrdImage<T>& image, Coord2DTab cornerTab, int margin, Coord2DTab& newCornerTab);

}  // namespace QZ_Korvcore_V3
