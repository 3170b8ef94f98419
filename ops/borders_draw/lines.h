#pragma once
// Straight lines and closed polygons of one value, one pixel wide. Nothing is clipped: a line
// with an end outside the image is refused whole, after the lines before it were drawn.

#include "core/coordinates.h"
#include "core/image.h"
#include "core/transform_options.h"

namespace QZ_Korvcore_V3 {

using XYLineTab = std::vector<XYLine>;

// Each line in table order, its pixels those of the digital line between its ends. A line with
// an end outside the image fails with "line <i> outside image" (i counted from 0).
template <class T>
void DrawLines(NumImage<T>& image, const XYLineTab& lines, const T& value, ZeroOrOriginal zeroOrOriginal);

// The edges from each vertex to the next, then the closing edge back to vertex 0. A vertex
// outside the image fails with "coord (x,y) outside image"; the closing edge is then not drawn.
template <class T>
void DrawPolygon(NumImage<T>& image, const XYCoordTab& coords, const T& value, ZeroOrOriginal zeroOrOriginal);

}  // namespace QZ_Korvcore_V3
