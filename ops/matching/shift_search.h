#pragma once
// Comparing two contour signatures: the cyclic shifts of their angle bins within a range of
// angles (the rotations searched), the best shift with its error refined within a bin, and the
// distance of one signature's sample points from the other blob at a given rotation.

#include <cstdint>

#include "ops/matching/dva_signature.h"

namespace QZ_Korvcore_V3 {

// The shifts examined for [beginAngle, endAngle] with N bins: start, start + 1, ... (mod N),
// `count` of them.
struct ShiftRange {
    std::int32_t start = 0;
    std::int32_t count = 0;
};
ShiftRange ShiftRangeOf(std::int32_t nrOfRotations, float beginAngle, float endAngle);

// Shift s compares bin (s + j) mod N of a with bin j of b. error = sqrt(best sum / M), angle the
// best shift (the earliest of equal sums) refined by the parabola through its neighbours, in
// (-pi, pi]. The fill masks weigh in by the integer part of a's perimeterFillRatio. No shift
// below the largest float is "[BlobMatcher::BestShift] internal error" (raised, or recorded
// inside a parallel region; the outputs are then of no use).
template <class Img>
void BestShift(const DvaSignature<Img>& a, const DvaSignature<Img>& b, float beginAngle, float endAngle, float& error,
               float& angle);

// The root-mean-square distance, relative to `to`'s size, of `from`'s sample points carried
// onto `to` at rotation angle and the ratio of the two sizes; a point outside `to`'s distance
// image counts as the larger image dimension. 0 without sample points.
template <class Img>
float SampleDistance(const DvaSignature<Img>& from, const DvaSignature<Img>& to, float angle);

}  // namespace QZ_Korvcore_V3
