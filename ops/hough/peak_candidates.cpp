/*
 * Builds the peak search once per SIMD target, then defines the dispatching entry point in a
 * single pass.
 */
#include "ops/hough/peak_candidates.h"

#undef HWY_TARGET_INCLUDE
// foreach_target.h re-includes this path, so it must follow the file if moved.
#define HWY_TARGET_INCLUDE "ops/hough/peak_candidates.cpp"
#include <hwy/foreach_target.h>

#include "core/pixel_type_lists.h"
#include "ops/hough/peak_candidates-inl.h"

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3::hough_detail {

template <class T>
XYCoordTab PeakPositions(const NumImage<T>& acc, FixEdge edge, int minHits) {
    return KORV_DISPATCH(PeakPositions<T>)(acc, edge, minHits);
}

// The template's body is visible only here, so callers elsewhere link only for types instantiated
// here.
#define KORV_INSTANTIATE(T) template XYCoordTab PeakPositions(const NumImage<T>&, FixEdge, int);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3::hough_detail
#endif
