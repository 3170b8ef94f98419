#pragma once
// The best lines of a line accumulator made with the same HLParams, in (r, phi) form with the
// peak refined to sub-pixel. Hits are the accumulator value as an int; finding nothing is no error.

#include <vector>

#include "core/image.h"
#include "ops/hough/line_hough.h"

namespace QZ_Korvcore_V3 {

struct HTLineResult {
    double r = 0.0;
    double phi = 0.0;
    int hits = 0;
};

// The first maximum in storage order; r 0, phi 0, hits 0 when no value is above 0. Errors under
// "HTBestLine": "image src is not initialised", the HLParams rules, "height and/width of src do
// not match with HLParams".
template <class T>
HTLineResult HTBestLine(const NumImage<T>& src, const HLParams& params);

// Up to nrLines local maxima (3 x 3, the border judged against repeated edge pixels) with at
// least minHits votes, most hits first; the first is always taken, a later one only when no line
// taken before lies closer than minRDistance in r and at the same time closer than
// minPhiDistance in phi (or within minPhiDistance of a half turn). Errors under "HTBestLines".
template <class T>
std::vector<HTLineResult> HTBestLines(const NumImage<T>& src, const HLParams& params, int nrLines,
                                      double minRDistance, double minPhiDistance, int minHits);

}  // namespace QZ_Korvcore_V3
