#include "ops/edges/canny.h"

#include <type_traits>

#include "base/error.h"
#include "core/pixel_type_lists.h"
#include "ops/edges/gradient_operators.h"
#include "ops/filters/gaussian_filters.h"
#include "ops/filters/suppression_crossings.h"
#include "ops/integer/hysteresis_isodata.h"

namespace QZ_Korvcore_V3 {

namespace {
// The direction scale handed to Sobel and back to the suppression: 31 keeps an 8-bit direction
// within -97 .. 97.
template <class T>
constexpr T kCannyScale = sizeof(T) == 1 ? T(std::is_signed_v<T> ? 31 : 16) : T(10000);
}  // namespace

template <class T>
void Canny(const IntImage<T>& src, IntImage<T>& dest, double sigma, T low, T high, Connected connected) {
    static constexpr const char* kName = "Canny";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    if constexpr (std::is_unsigned_v<T>) RaiseOrDefer(kName, "operator does not work for images with unsigned pixels");

    IntImage<T> smoothed(src);
    GaussianFilter(smoothed, sigma, 0);
    IntImage<T> magnitude, direction;
    // A pixel's direction only decides whether it keeps its magnitude or gets 0; where both lie
    // below a positive low threshold of bright edges, neither is weak, so its direction is not
    // needed and Sobel leaves it 0 (no arc tangent there).
    const T minEdge = low <= high && low > T(0) ? low : T(0);
    Sobel(smoothed, magnitude, direction, GradientBoth, kCannyScale<T>, minEdge);
    // Below a positive low threshold of bright edges a pixel is neither weak nor strong whether
    // the suppression keeps it or clears it, so its neighbours are not compared there.
    if (minEdge > T(0)) NonMaximumSuppressionAbove(magnitude, dest, direction, kCannyScale<T>, minEdge);
    else NonMaximumSuppression(magnitude, dest, direction, kCannyScale<T>);
    ThresholdHysteresis(dest, low, high, connected);
}

#define KORV_INSTANTIATE(T) template void Canny(const IntImage<T>&, IntImage<T>&, double, T, T, Connected);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
