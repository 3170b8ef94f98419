#pragma once
// Two-dimensional Fourier transforms of square complex images, in place, with the spectrum kept
// centred: a forward transform ends by exchanging the diagonal quadrants (zero frequency at row
// N/2, column N/2) and a reverse transform begins with the same exchange.
//
// Every check comes before the first pixel changes, so a refused image stays exactly as it was.

#include <complex>

#include "core/image_classes.h"
#include "core/transform_options.h"

namespace QZ_Korvcore_V3 {

// The direct transform for any square image with an even side, O(N^3), scaled by 1/N in both
// directions. Checks: not initialised; reverse with an odd side ("[SwapQuadrants] height and
// width should be even"); "height != width"; forward with an odd side (the SwapQuadrants text).
template <class C>
void DiscreteFourierT(ComplexImage<C>& image, TransformDirection direction);

// The radix-2 transform for a side that is a power of two from 2 on: unscaled forward, scaled by
// 1/N^2 in reverse. Checks: not initialised; reverse with an odd side (the SwapQuadrants text);
// "height and width should be power of two" (the height alone); "height != width".
template <class C>
void FastFourierT(ComplexImage<C>& image, TransformDirection direction);

}  // namespace QZ_Korvcore_V3
