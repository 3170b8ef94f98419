#include "ops/edges/marr_hildreth.h"

#include <limits>

#include "core/base/error.h"
#include "core/image_operators.h"
#include "core/pixel_type_lists.h"
#include "ops/edges/gradient_operators.h"
#include "ops/edges/laplacian_of_gaussian.h"
#include "ops/filters/gaussian_filters.h"
#include "ops/filters/suppression_crossings.h"
#include "ops/ordinal/thresholds.h"

namespace QZ_Korvcore_V3 {

template <class T>
void MarrHildreth(const OrdImage<T>& src, OrdImage<T>& dest, double sigmaG, double sigmaLoG, T minEdge) {
    if (!src.IsInitialised()) return RaiseOrDefer("MarrHildreth", "src is not initialised");
    OrdImage<T> smoothed;
    GaussianFilter(src, smoothed, sigmaG, 0);
    Sobel(smoothed, dest, dest, GradientMagnitude, T(0), T(0));
    Threshold(dest, minEdge, std::numeric_limits<T>::max());
    OrdImage<T> response;
    LaplacianOfGaussian(smoothed, response, sigmaLoG, 0);
    // The smoothed copy is not read again: it takes the crossings, one whole image fewer.
    ZeroCrossings(response, smoothed, Connected::FourConnected);
    dest *= smoothed;
}

#define KORV_INSTANTIATE(T) template void MarrHildreth(const OrdImage<T>&, OrdImage<T>&, double, double, T);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
