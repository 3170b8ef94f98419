#pragma once
// Rank filters over the pixels under a mask's non-zero cells: the nth smallest value, and the
// largest minus the smallest. Run on the calling thread, in the mask-filter frame.

#include "core/fix_edge.h"
#include "core/image.h"
#include "core/mask.h"

namespace QZ_Korvcore_V3 {

// nth counts from 1 (the minimum) to the number of selected cells (the maximum). After the
// frame's checks, strips and origin test, a rank outside that range is refused with
// "[NthFilter] 0 < nth <= nrNonZeros in mask".
template <class T>
void NthFilter(const NumImage<T>& src, NumImage<T>& dest, int nth, FixEdge edge, const Mask<int>& mask);

// Maximum minus minimum, computed and stored in T (the integer types keep the low bits).
// A mask whose cells are all 0 is refused with "[RangeFilter] mask has no cell set".
template <class T>
void RangeFilter(const NumImage<T>& src, NumImage<T>& dest, FixEdge edge, const Mask<int>& mask);

}  // namespace QZ_Korvcore_V3
