#include <type_traits>

#include "core/base/error.h"
#include "core/pixel_type_lists.h"
#include "ops/hough/hough_votes.h"

namespace QZ_Korvcore_V3::hough_detail {

template <class T>
void HoughGradients(const NumImage<T>&, NumImage<T>&, NumImage<T>&, T) {
    RaiseOrDefer("Scharr", "not available yet");
}

#define KORV_INSTANTIATE(T) template void HoughGradients(const NumImage<T>&, NumImage<T>&, NumImage<T>&, T);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3::hough_detail
