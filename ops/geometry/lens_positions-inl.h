// The source positions of the radial lens correction (lens_positions.h), in vector lanes of the
// target. Included once per target (no include guard of its own).

#include <cstdint>

#include <hwy/highway.h>

#include "ops/geometry/lens_positions.h"

#if defined(KORV_OPS_GEOMETRY_LENS_POSITIONS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_GEOMETRY_LENS_POSITIONS_INL_H_
#undef KORV_OPS_GEOMETRY_LENS_POSITIONS_INL_H_
#else
#define KORV_OPS_GEOMETRY_LENS_POSITIONS_INL_H_
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::lens_detail::HWY_NAMESPACE {

// The source positions of destination pixels x0 .. x0 + n - 1 of row y. Everything arrives by
// value, so the loop runs in vector lanes.
template <bool higherTerms>
void LensRowPositions(const LensTerms lens, std::int64_t y, std::int32_t x0, std::int64_t n, double* __restrict xs,
                      double* __restrict ys) {
    const double fy = static_cast<double>(y), dy = fy - lens.cy, dy2 = dy * dy;
    const double cx = lens.cx, k1 = lens.k1, k2 = lens.k2, k3 = lens.k3;
#pragma omp simd
    for (std::int64_t k = 0; k < n; ++k) {
        const double x = static_cast<double>(x0 + static_cast<std::int32_t>(k));
        const double dx = x - cx;
        const double r2 = dx * dx + dy2;
        const double t = higherTerms ? (k1 * r2 + k2 * (r2 * r2)) + k3 * (r2 * r2 * r2) : k1 * r2;
        xs[k] = x - dx * t;
        ys[k] = fy - dy * t;
    }
}

inline void LensPositions(const LensTerms& lens, std::int64_t y, std::int32_t x0, std::int64_t n, double* __restrict xs,
                          double* __restrict ys) {
    if (lens.higherTerms) LensRowPositions<true>(lens, y, x0, n, xs, ys);
    else LensRowPositions<false>(lens, y, x0, n, xs, ys);
}

}  // namespace QZ_Korvcore_V3::lens_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
