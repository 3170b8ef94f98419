/*
 * Converts a range through a streaming kernel compiled once per target, or through the plain loop
 * where kCastLines is false. The public template and its instantiations are compiled only in the
 * HWY_ONCE pass.
 */
#include "simd/cast_streaming.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "simd/cast_streaming.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include "simd/cast_lines-inl.h"
#include "simd/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::cast_detail::HWY_NAMESPACE {

template <class S, class D>
[[KORV_LINE_ALIGNED_LOOPS]] void CastStreamed(const S* from, D* to, std::int64_t n) {
    CastVectorsStreamed(from, to, n);
}

}  // namespace QZ_Korvcore_V3::cast_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/cast_kernel.h"
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

template <class S, class D>
void CastRangeStreaming(const S* from, D* to, std::int64_t n) {
    // int to int, or char to unsigned char (1 + 1 = 2 bytes, not above 2), takes the plain loop,
    // and no per-target kernel is instantiated for it.
    if constexpr (kCastLines<S, D>) KORV_DISPATCH_IN(cast_detail::, CastStreamed<S, D>)(from, to, n);
    else CastRange(from, to, n);
}

// The ordinal pixel types (the pair table of core/pixel_type_lists.h, which this layer lies below).
#define KORV_CAST_PAIR(S, D) template void CastRangeStreaming(const S*, D*, std::int64_t);
#define KORV_CAST_ROW(S)                                                                              \
    KORV_CAST_PAIR(S, char) KORV_CAST_PAIR(S, unsigned char) KORV_CAST_PAIR(S, short) KORV_CAST_PAIR(S, int) \
    KORV_CAST_PAIR(S, float) KORV_CAST_PAIR(S, double)
// Six source types by six result types; signed char is not among them, so a call with it fails to
// link.
KORV_CAST_ROW(char)
KORV_CAST_ROW(unsigned char)
KORV_CAST_ROW(short)
KORV_CAST_ROW(int)
KORV_CAST_ROW(float)
KORV_CAST_ROW(double)
#undef KORV_CAST_ROW
#undef KORV_CAST_PAIR

}  // namespace QZ_Korvcore_V3
#endif
