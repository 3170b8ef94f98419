#pragma once
// Lens-distortion correction of an image: every source pixel moves to the position the
// distortion model gives it (a later pixel of the scan wins a shared target), and the gaps the
// forward mapping leaves take the mean of their non-zero neighbours. With all three
// coefficients non-negative the corrected picture spreads beyond the frame and the result is
// enlarged to hold it; otherwise it keeps the source's size and what falls outside is dropped.

#include "core/coordinates.h"
#include "core/image.h"

namespace QZ_Korvcore_V3 {

// For the six ordinal pixel types. Errors under "CamDistortion": "src is not initialised",
// "src and dest are the same image", "dx and dy should not be 0", "corrected image corners are
// not finite", and a result too large to make; dest is unchanged after any of them.
template <class T>
void CamDistortion(const NumImage<T>& src, NumImage<T>& dest, const Coord2D& pp, double sx, double dx, double dy,
                   double kappa1, double kappa2, double kappa3);

}  // namespace QZ_Korvcore_V3
