#pragma once
// The neighbourhood of a centre point unrolled into a rectangle: destination column i follows
// the ray at angle beginAngle + i / angleSteps x range from the centre, row r is the point at
// distance r on it. Angle 0 points to row 0 (up), pi/2 to growing columns. range is
// endAngle - beginAngle when beginAngle < endAngle, else endAngle + 2 pi - beginAngle (equal angles
// give a full turn); the end angle itself is not sampled.

#include "core/coordinates.h"
#include "core/image_classes.h"
#include "core/transform_options.h"

namespace QZ_Korvcore_V3 {

// dest becomes maxRadius rows by angleSteps columns (no pixels when either is below 1). Nearest
// sampling truncates the position toward zero; bilinear sampling weighs the four neighbours, each
// taken from the source when inside it and borderValue otherwise; integer results are truncated
// toward zero, float results rounded. Positions outside the source, NaN or infinite ones
// included, take borderValue. A size of 2^31 pixels or more is refused under "PolarStretch".
template <class T>
void PolarStretch(const OrdImage<T>& src, OrdImage<T>& dest, const Coord2D& centre, double beginAngle,
                  double endAngle, int angleSteps, int maxRadius, T borderValue, PixelInterpolation interpolation);

}  // namespace QZ_Korvcore_V3
