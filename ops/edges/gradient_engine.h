#pragma once
// The engine of the derivative-mask edge operators: the source, border-extended, is correlated
// with a vertical and a horizontal derivative mask, and the two derivatives become a gradient
// magnitude and/or direction image.
//
// Magnitude: sqrt(dy^2 + dx^2), for the integer types the integer square root of the 32-bit
// (wrapping) sum, narrowed to the pixel type. Direction: the angle of (dx, dy) in radians from
// +x (increasing column) toward +y (increasing row), in (-pi, pi] (a gradient to the left is
// +pi), times gradientScale; integer types truncate toward zero and keep the low bits. Pixels
// without gradient get direction 0.

#include "base/enum_registry.h"
#include "core/image.h"
#include "core/mask.h"

namespace QZ_Korvcore_V3 {

// Which outputs an edge operator writes; any other value counts as GradientBoth.
enum Gradient : int { GradientMagnitude = 0, GradientDirection = 1, GradientBoth = 2 };

}  // namespace QZ_Korvcore_V3

KORV_ENUM_NAMES(Gradient, "GradientMagnitude GradientDirection GradientBoth");

namespace QZ_Korvcore_V3 {

// Checks under "DGEdgeDetection", before any output changes: "src is not initialised",
// "mask.size == 0", "masks should be of same sizes". Both derivatives use maskY's origin. Only
// the selected outputs are resized (to src's size) and written; src may be one of them.
// A ByteImage has no direction: GradientDirection and GradientBoth are refused by the stage.
template <class T>
void DGEdgeDetection(const NumImage<T>& src, NumImage<T>& mag, NumImage<T>& dir, const Mask<int>& maskY,
                     int divideFactorY, const Mask<int>& maskX, int divideFactorX, Gradient gradient,
                     T gradientScale, T minEdge);

// The per-pixel stages over two derivative images of equal size; outputs take derivY's size.
template <class T>
void DGEdgeMagnitude(const NumImage<T>& derivY, const NumImage<T>& derivX, NumImage<T>& mag);
template <class T>
void DGEdgeDirection(const NumImage<T>& derivY, const NumImage<T>& derivX, NumImage<T>& dir, T gradientScale);
// The direction is 0 where the stored magnitude is below minEdge (or NaN).
template <class T>
void DGEdgeMagAndDir(const NumImage<T>& derivY, const NumImage<T>& derivX, NumImage<T>& mag, NumImage<T>& dir,
                     T gradientScale, T minEdge);

// The direction rule of one pixel, in double, before the conversion to the pixel type: shared
// with the operators that compute directions of their own.
double GradientAngle(double y, double x);

}  // namespace QZ_Korvcore_V3
