#pragma once
// Direct mask convolution: at every window position the sum over the mask's non-zero cells of
// cell value times the pixel under it (the mask as stored, not mirrored), divided by
// divideFactor. Integer sums wrap in 32 bits and divide truncating; a Mask<int> on a real image
// truncates every product to an integer; real sums run in cell order in the pixel precision;
// colour channels saturate (8 bits) or wrap (16 bits), HSV hues cycle; complex values use
// complex arithmetic. The caller's mask is only read.

#include <complex>

#include "core/fix_edge.h"
#include "core/image.h"
#include "core/mask.h"

namespace QZ_Korvcore_V3 {

// Checks, under "Convolution": "src is not initialised", "src and dest are the same image",
// "mask.size == 0", "divideFactor = 0"; then the frame's border and origin refusals.
// Instances: the six ordinal types with Mask<int>, float with Mask<float>, double with
// Mask<double>, and every colour and complex type with a mask of its own pixel type.
template <class T, class V>
void Convolution(const NumImage<T>& src, NumImage<T>& dest, V divideFactor, FixEdge edge, const Mask<V>& mask);

}  // namespace QZ_Korvcore_V3
