#pragma once
// Median and mode filters over the pixels under a mask's non-zero cells. The median is the value
// an ascending sort puts at index n / 2 (for even n the upper middle value); the mode is the most
// frequent value, the smallest among equally frequent ones. Results are source values bit for
// bit. Run on the calling thread.

#include "core/fix_edge.h"
#include "core/image.h"
#include "core/mask.h"

namespace QZ_Korvcore_V3 {

// Names in messages "MedianFilter" and "ModeFilter"; the mask-filter checks, then a mask whose
// cells are all 0 (no value to choose from) with "mask has no cell set"; then the frame's
// border and origin refusals.
template <class T>
void MedianFilter(const NumImage<T>& src, NumImage<T>& dest, FixEdge edge, const Mask<int>& mask);
template <class T>
void ModeFilter(const NumImage<T>& src, NumImage<T>& dest, FixEdge edge, const Mask<int>& mask);

}  // namespace QZ_Korvcore_V3
