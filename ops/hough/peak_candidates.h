#pragma once
// The candidate peaks of an accumulator (included by the search sources only): the positions, in
// storage order, whose value after a 3 x 3 local-maximum filter with background 0 lies in
// [minHits, the largest value of the pixel type]. The filter keeps a value that no neighbour
// strictly exceeds (plateaus survive, NaN neither suppresses nor is suppressed) and a value of 0,
// and makes every other value 0. EdgeZero makes the outermost rows and columns 0; EdgeExtend
// judges them against repeated edge pixels. minHits is compared in its full int range.
//
// This is the local-maximum filter followed by the range extraction, fused: with minHits of 1 or
// more only values that reach minHits can pass, so only those are looked at.

#include "core/coordinates.h"
#include "core/fix_edge.h"
#include "core/image.h"

namespace QZ_Korvcore_V3::hough_detail {

// Compiled per target (peak_candidates-inl.h), the target chosen once per call.
template <class T>
XYCoordTab PeakPositions(const NumImage<T>& acc, FixEdge edge, int minHits);

}  // namespace QZ_Korvcore_V3::hough_detail
