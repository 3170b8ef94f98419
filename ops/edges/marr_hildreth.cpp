#include "ops/edges/marr_hildreth.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/edges/marr_hildreth.cpp"
#include <hwy/foreach_target.h>

#include <limits>

#include "base/error.h"
#include "core/image_operators.h"
#include "core/pixel_type_lists.h"
#include "ops/edges/gradient_operators.h"
#include "ops/edges/laplacian_of_gaussian.h"
#include "ops/filters/gaussian_filters.h"
#include "ops/filters/suppression_crossings.h"
#include "ops/ordinal/pixel_loops.h"
#include "ops/ordinal/thresholds.h"

#include "ops/ordinal/pixel_loops-inl.h"

#if HWY_ONCE
namespace QZ_Korvcore_V3 {

template <class T>
void MarrHildreth(const OrdImage<T>& src, OrdImage<T>& dest, double sigmaG, double sigmaLoG, T minEdge) {
    if (!src.IsInitialised()) return RaiseOrDefer("MarrHildreth", "src is not initialised");
    constexpr T kMax = std::numeric_limits<T>::max();
    OrdImage<T> smoothed;
    GaussianFilter(src, smoothed, sigmaG, 0);
    Sobel(smoothed, dest, dest, GradientMagnitude, T(0), T(0));
    // The threshold is taken in the pass that keeps the crossings, one pass over dest fewer; other
    // bounds and a dest Sobel left empty take the separate steps.
    const bool joint = dest.IsInitialised() && minEdge <= kMax;
    if (!joint) Threshold(dest, minEdge, kMax);
    OrdImage<T> response;
    try {
        LaplacianOfGaussian(smoothed, response, sigmaLoG, 0);
        // The smoothed copy is not read again: it takes the crossings, one whole image fewer.
        ZeroCrossings(response, smoothed, Connected::FourConnected);
    } catch (...) {
        if (joint) Threshold(dest, minEdge, kMax);  // a refusal finds dest thresholded
        throw;
    }
    if (joint && response.IsInitialised()) {
        // Both sides hold 0 or 1: the product is the crossing where the magnitude is kept.
        ordinal_detail::CombinePixels(OpCode::Threshold, dest, smoothed,
                                      [=](T g, T z) { return (minEdge <= g) & (g <= kMax) ? z : T{0}; });
        return;
    }
    if (joint) Threshold(dest, minEdge, kMax);
    dest *= smoothed;
}

#define KORV_INSTANTIATE(T) template void MarrHildreth(const OrdImage<T>&, OrdImage<T>&, double, double, T);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
