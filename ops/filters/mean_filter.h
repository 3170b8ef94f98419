#pragma once
// Mean filter: each window position takes the unweighted mean of the pixels under the mask's
// non-zero cells, summed in double in cell order and divided by their count; integer types
// truncate toward zero, float rounds once. A mask without a selected cell gives 0 / 0 (NaN, stored
// as the plain cast stores NaN). Runs on the calling thread.

#include "core/fix_edge.h"
#include "core/image.h"
#include "core/mask.h"

namespace QZ_Korvcore_V3 {

// Name in messages "MeanFilter"; the mask-filter checks and refusals.
template <class T>
void MeanFilter(const NumImage<T>& src, NumImage<T>& dest, FixEdge edge, const Mask<int>& mask);

}  // namespace QZ_Korvcore_V3
