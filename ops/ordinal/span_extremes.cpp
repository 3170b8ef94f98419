/*
 * Compiles the span extremes loop once per Highway target, by having foreach_target.h include the
 * file named in HWY_TARGET_INCLUDE again, and forwards each call to the target chosen at run time.
 */
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/ordinal/span_extremes.cpp"
#include <hwy/foreach_target.h>

#include "ops/ordinal/span_extremes-inl.h"

#if HWY_ONCE
#include "core/pixel_type_lists.h"
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3::detail {

template <LowerOf lower, int kLaneBytes, class T>
std::pair<T, T> SpanExtremes(const T* pixels, std::int64_t begin, std::int64_t end) {
    return KORV_DISPATCH(SpanExtremes<lower, kLaneBytes, T>)(pixels, begin, end);
}

// Callers see only the declaration, so a lane width other than 64 or 32 needs its own line here or
// fails to link.
#define KORV_INSTANTIATE_LOWER(T, lower)                                                          \
    template std::pair<T, T> SpanExtremes<lower, 64, T>(const T*, std::int64_t, std::int64_t); \
    template std::pair<T, T> SpanExtremes<lower, 32, T>(const T*, std::int64_t, std::int64_t);
#define KORV_INSTANTIATE(T)                             \
    KORV_INSTANTIATE_LOWER(T, LowerOf::AllPixels)       \
    KORV_INSTANTIATE_LOWER(T, LowerOf::AboveZero)       \
    KORV_INSTANTIATE_LOWER(T, LowerOf::NonZero)
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE
#undef KORV_INSTANTIATE_LOWER

}  // namespace QZ_Korvcore_V3::detail
#endif
