#pragma once
// Maximum and minimum filters (grey-level dilation and erosion with a flat structuring element):
// each window position takes the largest or smallest pixel under the mask's non-zero cells. A
// running value starts at the type's lowest (maximum) or highest finite value (minimum) and is
// replaced only by a strictly greater or smaller pixel, so a NaN never wins and of equal values
// the first in cell order stays. Origin rows are shared out under the multi-core rule.

#include "core/fix_edge.h"
#include "core/image.h"
#include "core/mask.h"

namespace QZ_Korvcore_V3 {

// Names in messages "MaximumFilter" and "MinimumFilter"; the mask-filter checks and refusals.
template <class T>
void MaximumFilter(const NumImage<T>& src, NumImage<T>& dest, FixEdge edge, const Mask<int>& mask);
template <class T>
void MinimumFilter(const NumImage<T>& src, NumImage<T>& dest, FixEdge edge, const Mask<int>& mask);

}  // namespace QZ_Korvcore_V3
