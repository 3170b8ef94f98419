#pragma once
// Block binning: an image tiled from its top-left pixel with height x width blocks, each block
// becoming one pixel. Rows and columns that do not fill a whole block are not read.

#include <type_traits>

#include "core/image_classes.h"
#include "ops/ordinal/ordinal_options.h"

namespace QZ_Korvcore_V3 {

// The block size as the caller hands it: int for the integer types, the pixel type itself for
// the real ones (truncated toward zero before any check).
template <class T>
using BinningSize = std::conditional_t<std::is_floating_point_v<T>, T, int>;

// dest pixel = the block's sum (SumBinning) or its mean (AverageBinning, whole-number division
// of the 32-bit sum for the integer types); sums wrap in the pixel type, real sums run in
// row-major order in the pixel type's precision.
template <class T>
void Binning(const OrdImage<T>& src, OrdImage<T>& dest, BinningSize<T> height, BinningSize<T> width,
             BinningMode mode);

// Per block, of the pixels at or above threshold: their mean into bin, their number into
// nrAbove (both 0 for a block without one). bin and nrAbove may be one image: it keeps the counts.
template <class T>
void BinAbove(const OrdImage<T>& src, OrdImage<T>& bin, OrdImage<T>& nrAbove, int height, int width, T threshold);

}  // namespace QZ_Korvcore_V3
