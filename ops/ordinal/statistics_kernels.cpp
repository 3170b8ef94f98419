/*
 * Compiles the block sums once per Highway target and, in the part under HWY_ONCE, defines the
 * entry points that PixelSum and PixelSums call for each block of a reduction.
 */
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/ordinal/statistics_kernels.cpp"
#include <hwy/foreach_target.h>

#include "ops/ordinal/statistics_kernels-inl.h"

#if HWY_ONCE
#include "core/pixel_type_lists.h"
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3::detail {

template <class T>
double BlockSum(const T* pixels, std::int64_t begin, std::int64_t end) {
    return KORV_DISPATCH(BlockSum<T>)(pixels, begin, end);
}

template <class T>
Sums BlockSums(const T* pixels, std::int64_t begin, std::int64_t end) {
    return KORV_DISPATCH(BlockSums<T>)(pixels, begin, end);
}

// The definitions above are visible only here, so a pixel type outside the list fails to link.
#define KORV_INSTANTIATE(T)                                                    \
    template double BlockSum(const T*, std::int64_t, std::int64_t); \
    template Sums BlockSums(const T*, std::int64_t, std::int64_t);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3::detail
#endif
