#pragma once
// Circles and disks of one value, clipped silently at the image edges.

#include "core/image.h"
#include "core/transform_options.h"
#include "core/xy_coord.h"

namespace QZ_Korvcore_V3 {

// The one-pixel outline of the midpoint circle: the four axis points at distance |radius| (the
// centre alone for 0), and for a positive radius the octant steps between them.
template <class T>
void CircleShape(NumImage<T>& image, const XYCoord& centre, int radius, const T& value, ZeroOrOriginal zeroOrOriginal);

// Every pixel whose distance from the centre, minus the radius, is at most 0.5. On an image of
// even height and width with the centre on one of the four middle pixels the disk is centred
// between them instead, measured from the nearer middle row and column with radius - 1.
template <class T>
void DiskShape(NumImage<T>& image, const XYCoord& centre, double radius, const T& value, ZeroOrOriginal zeroOrOriginal);

}  // namespace QZ_Korvcore_V3
