/*
 * Builds the row loop of lens_positions-inl.h once per Highway target, as foreach_target.h
 * re-includes this source, and defines a single LensPositions that dispatches each call to one of
 * those builds.
 */
#include "ops/geometry/lens_positions.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/geometry/lens_positions.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include "ops/geometry/lens_positions-inl.h"

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3::lens_detail {

void LensPositions(const LensTerms& lens, std::int64_t y, std::int32_t x0, std::int64_t n, double* __restrict xs,
                   double* __restrict ys) {
    KORV_DISPATCH_IN(lens_detail::, LensPositions)(lens, y, x0, n, xs, ys);
}

}  // namespace QZ_Korvcore_V3::lens_detail

#endif
