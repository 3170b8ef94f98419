#pragma once
// The line search of a binary image made from the list of its voting pixels alone. An image
// with few pixels of value 1 (a blob's boundary in its bounding box) is then scanned once,
// when the list is made, instead of once per search.

#include <vector>

#include "ops/hough/best_lines.h"
#include "ops/hough/line_hough.h"

namespace QZ_Korvcore_V3 {

// The (x, y) of the pixels of value 1, in raster order.
struct LineVoters {
    std::vector<double> xs, ys;
};

// What FindBestLines gives for an image whose pixels of value 1 are `voters`: the transform's
// checks and step adjustment (left in params), its votes counted in T (8- and 16-bit counts
// wrap), then HTBestLines. The image is not needed: its size never enters the transform.
// Errors under "HoughLineT" and "HTBestLines", as FindBestLines raises them.
template <class T>
std::vector<HTLineResult> FindBestLinesOfVoters(const LineVoters& voters, HLParams& params, int nrLines,
                                                double minRDistance, double minPhiDistance, int minHits);

}  // namespace QZ_Korvcore_V3
