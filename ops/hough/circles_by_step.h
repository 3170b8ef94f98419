#pragma once
// The best-circle searches on a transform's votes taken one radius step at a time (included by
// ops/hough sources only): the results of the transform's table searched whole, holding one
// accumulator instead of the table.

#include <vector>

#include "ops/hough/best_circles.h"
#include "ops/hough/circle_votes.h"

namespace QZ_Korvcore_V3::hough_detail {

// HTBestCircles on the table that votes would fill, with the search's own checks (the range
// checks it shares with the transform have passed, and the table would have NrRadii entries).
template <class T>
std::vector<HTCircleResult> BestCirclesByStep(const CircleVotes<T>& votes, double minR, double deltaR, int nrCircles,
                                              int minDistance, int minHits);

// HTBestCircle on the table that votes would fill.
template <class T>
HTCircleResult BestCircleByStep(const CircleVotes<T>& votes, double minR, double deltaR);

}  // namespace QZ_Korvcore_V3::hough_detail
