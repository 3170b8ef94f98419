#pragma once
// Line Hough transforms into an accumulator of one row per angle step phi_i = minPhi + i * deltaPhi
// and one column per distance step r_j = minR + j * deltaR, for lines x cos(phi) + y sin(phi) = r
// (x the column, y the row, origin at the top-left pixel). The accumulator has the source's pixel
// type; a vote adds 1 without saturation, so 8- and 16-bit counts wrap.

#include <string>

#include "core/image.h"

namespace QZ_Korvcore_V3 {

struct HLParams {
    double minR = 0.0;
    double maxR = 0.0;
    double deltaR = 0.0;
    double minPhi = 0.0;
    double maxPhi = 0.0;
    double deltaPhi = 0.0;
};

// Fails, under opName, at the first broken rule: "InvalidOperand minR", "InvalidOperand maxR <
// minR", "InvalidOperand deltaR <= 0", "InvalidOperand minPhi < -M_PI_2", "InvalidOperand maxPhi >
// M_PI", "InvalidOperand maxPhi < minPhi", "InvalidOperand deltaPhi <= 0". A NaN field breaks the
// rule that reads it first. False when it failed inside a parallel region (error deferred).
bool CheckHLParams(const std::string& opName, const HLParams& params);

// Accumulator rows (phi steps) and columns (r steps) of valid params:
// trunc((max - min + delta) / delta + 0.5) each.
HeightWidth LineAccumulatorSize(const HLParams& params);

// Every pixel of value exactly 1 votes in every row for the column nearest to its distance at that
// row's angle, when minR <= r <= maxR. A range of one value sets its step to 1.0 in params.
// "image is not initialised", the params rules, and an accumulator too large to hold; params and
// dest are unchanged on failure.
template <class T>
void HoughLineT(const NumImage<T>& src, HLParams& params, NumImage<T>& dest);

// Every pixel whose Scharr magnitude is at least edgeMin votes at most twice: in the row nearest
// to its gradient angle and in the row nearest to the opposite angle, each with that row's angle.
// A ByteImage is refused after the params rules with "operator is not supported for ByteImages".
template <class T>
void FastHoughLineT(const NumImage<T>& src, HLParams& params, T edgeMin, NumImage<T>& dest);

}  // namespace QZ_Korvcore_V3
