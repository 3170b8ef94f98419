/*
 * Builds the pair-gathering kernel once for each SIMD target and wraps the copies in one plain
 * function template that picks among them at run time.
 */
#include "ops/geometry/pair_gather.h"

#undef HWY_TARGET_INCLUDE
// foreach_target.h re-includes this path once per extra target, so it must change if the file
// moves.
#define HWY_TARGET_INCLUDE "ops/geometry/pair_gather.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include "core/image.h"
#include "ops/geometry/pair_gather-inl.h"

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

template <class T>
void GatherTapPairs(const T* __restrict src, const std::int32_t* __restrict offsets,
                    const std::int32_t* __restrict kinds, std::int64_t n, std::int32_t rowStride, T* __restrict p00,
                    T* __restrict right, T* __restrict down, T* __restrict diagonal) {
    KORV_DISPATCH(GatherTapPairs<T>)(src, offsets, kinds, n, rowStride, p00, right, down, diagonal);
}

// The header only declares the template, so a pixel type missing from this list would compile in
// callers but fail to link.
#define KORV_INSTANTIATE(T)                                                                                      \
    template void GatherTapPairs(const T* __restrict, const std::int32_t* __restrict, const std::int32_t* __restrict, \
                                 std::int64_t, std::int32_t, T* __restrict, T* __restrict, T* __restrict,          \
                                 T* __restrict);
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
