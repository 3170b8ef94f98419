#pragma once
// Line-by-line measures of an ordinal image, one value per column or row kept in the pixel type:
// how often a line crosses a threshold, and how far from one side the first pixel of interest
// (or the first edge) lies.

#include "core/image_classes.h"
#include "ops/ordinal/ordinal_options.h"

namespace QZ_Korvcore_V3 {

// Per column (dest 1 x width) or row (dest height x 1): the number of neighbouring pixel pairs
// of which exactly one is below threshold (v < threshold; NaN is never below). Counts wrap in
// the pixel type.
template <class T>
void TransitionsColumns(const OrdImage<T>& src, OrdImage<T>& dest, T threshold);
template <class T>
void TransitionsRows(const OrdImage<T>& src, OrdImage<T>& dest, T threshold);

// Per line seen from viewPoint (Top/Bottom: the columns, dest 1 x width; Left/Right: the rows,
// dest height x 1): the distance from that side of the first pixel at or above (BrightObject)
// or at or below (DarkObject) threshold, or the line length L when there is none. Back and
// Front are refused. Lines longer than the pixel type can count store L and the distances
// wrapped as the type's plain cast does.
template <class T>
void FindFirstTransitions(const OrdImage<T>& src, OrdImage<T>& dest, T threshold, ViewPoint viewPoint,
                          ObjectBrightness objectBrightness);

// FindFirstTransitions of BrightObject and minEdge over the edge strengths along the lines:
// |previous pixel - next pixel|, a border pixel standing in for its missing neighbour; the
// difference wraps in the integer types and is formed from values truncated to 32-bit integers
// in the real types. dest may be src.
template <class T>
void FindFirstEdges(const OrdImage<T>& src, OrdImage<T>& dest, T minEdge, ViewPoint viewPoint);

}  // namespace QZ_Korvcore_V3
