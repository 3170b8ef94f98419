/*
 * Builds the gather kernel once per processor target and wraps it in one ordinary function that
 * picks the target at run time, so callers need no per-target region.
 */
#include "ops/geometry/offset_gather.h"

#undef HWY_TARGET_INCLUDE
// foreach_target.h includes this path again for each further target, so it must name this very
// source.
#define HWY_TARGET_INCLUDE "ops/geometry/offset_gather.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include "core/image.h"
#include "ops/geometry/offset_gather-inl.h"

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

template <class T>
void GatherPixels(const T* __restrict from, const std::int32_t* __restrict offsets, std::int64_t n, T fill,
                  bool wideReads, T* __restrict out) {
    KORV_DISPATCH(GatherPixels<T>)(from, offsets, n, fill, wideReads, out);
}

#define KORV_INSTANTIATE(T) \
    template void GatherPixels(const T* __restrict, const std::int32_t* __restrict, std::int64_t, T, bool, T* __restrict);
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
