#include "core/pixel_type_lists.h"
#include "ops/edges/gradient_operators.h"
#include "ops/hough/hough_votes.h"

namespace QZ_Korvcore_V3::hough_detail {

template <class T>
void HoughGradients(const NumImage<T>& src, NumImage<T>& magnitude, NumImage<T>& direction, T edgeMin) {
    Scharr(src, magnitude, direction, GradientBoth, kAngleScale<T>, edgeMin);
}

// A ByteImage is refused before its gradients would be asked for.
#define KORV_INSTANTIATE(T) template void HoughGradients(const NumImage<T>&, NumImage<T>&, NumImage<T>&, T);
KORV_INSTANTIATE(char)
KORV_INSTANTIATE(short)
KORV_INSTANTIATE(int)
KORV_INSTANTIATE(float)
KORV_INSTANTIATE(double)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3::hough_detail
