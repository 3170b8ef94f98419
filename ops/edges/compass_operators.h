#pragma once
// Compass (template) edge operators: the source is correlated with a set of masks, one per
// direction; the strongest response is the magnitude and the winning mask's direction value the
// direction. On a tie the lowest mask index wins.

#include <vector>

#include "core/image.h"
#include "core/mask.h"
#include "ops/edges/gradient_engine.h"

namespace QZ_Korvcore_V3 {

// Checks under "TMEdgeDetection", all before an output changes: "src is not initialised", a
// ByteImage with a direction output ("edge detection for direction does not work for images with
// unsigned pixels"), "no masks" for an empty set, then per mask "mask.size == 0" and "masks
// should be of same sizes". directions holds one value per mask. Responses are computed with the
// first mask's border extension before any output is resized, so src may be an output.
template <class T>
void TMEdgeDetection(const NumImage<T>& src, NumImage<T>& mag, NumImage<T>& dir, const std::vector<Mask<int>>& masks,
                     const std::vector<T>& directions, Gradient gradient);

// The eight masks east, north-east, north, ..., south-east; directions 0, -pi/4, -pi/2, -3pi/4,
// pi, 3pi/4, pi/2, pi/4 times gradientScale. "src is not initialised" under their own names.
template <class T>
void Kirsch(const NumImage<T>& src, NumImage<T>& mag, NumImage<T>& dir, Gradient gradient, T gradientScale);
template <class T>
void Robinson(const NumImage<T>& src, NumImage<T>& mag, NumImage<T>& dir, Gradient gradient, T gradientScale);

}  // namespace QZ_Korvcore_V3
