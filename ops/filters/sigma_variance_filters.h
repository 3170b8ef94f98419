#pragma once
// Sigma and variance filters over the pixels under a mask's non-zero cells, in the mask-filter
// frame, on the calling thread. Sums are taken in double, in the order of the mask's cells.

#include "core/fix_edge.h"
#include "core/image.h"
#include "core/mask.h"

namespace QZ_Korvcore_V3 {

// The mean of the selected values (integer types: truncated toward zero) where it lies closer
// to the pixel than `deviation` (strictly), else the pixel itself. The integer types measure the
// distance in 32-bit arithmetic. A mask whose cells are all 0 is refused with
// "[SigmaFilter] mask has no cell set".
template <class T>
void SigmaFilter(const NumImage<T>& src, NumImage<T>& dest, T deviation, FixEdge edge, const Mask<int>& mask);

// The root mean square of the pixel's differences to its selected neighbours (the origin cell
// never counts), truncated toward zero for the integer types, which keep the low bits. A mask
// with no selected cell besides its origin is refused with "[VarianceFilter] mask has no cell
// set".
template <class T>
void VarianceFilter(const NumImage<T>& src, NumImage<T>& dest, FixEdge edge, const Mask<int>& mask);

}  // namespace QZ_Korvcore_V3
