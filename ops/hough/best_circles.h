#pragma once
// The best circles of a circle accumulator table, and the sub-pixel peak refinement that the
// circle and line searches share. Hits are the accumulator value as an int (truncated toward zero
// for the real types); finding nothing is no error.

#include <vector>

#include "core/coordinates.h"
#include "core/image.h"
#include "ops/hough/circle_hough.h"

namespace QZ_Korvcore_V3 {

struct HTCircleResult {
    Coord2D centre;
    double radius = 0.0;
    int hits = 0;
};

// The value-weighted centre of gravity of the 3 x 3 neighbourhood of position; a position on the
// image border, or a neighbourhood that sums to 0, comes back unrefined.
template <class T>
Coord2D CentreOfGravity3x3(const NumImage<T>& image, const XYCoord& position);

// The strongest circle: the overall maximum M; among the radius steps that reach it, the middle
// one (first plus last, halved), at the first position of that step's own maximum. Centre
// (-1, -1), radius 0, hits 0 when no value is above 0. Errors under "HTBestCircle": "image in
// srcTab is not initialised", "InvalidOperand minR" / "maxR" / "deltaR", "size srcTab not
// compatible with radius range" (a table of other than NrRadii entries).
template <class T>
HTCircleResult HTBestCircle(const CircleAccumulatorTab<T>& srcTab, double minR, double maxR, double deltaR);

// Up to nrCircles local maxima (3 x 3, outermost rows and columns excluded) with at least minHits
// votes, most hits first (equal hits: smaller step first), each centre at least minDistance
// pixels from those accepted before it. Also "InvalidOperand nrCircles" / "minDistance" /
// "minHits" (below 1), still under "HTBestCircle".
template <class T>
std::vector<HTCircleResult> HTBestCircles(const CircleAccumulatorTab<T>& srcTab, double minR, double maxR,
                                          double deltaR, int nrCircles, int minDistance, int minHits);

}  // namespace QZ_Korvcore_V3
