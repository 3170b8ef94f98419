/*
 * Computes the logical inverse of a 16-bit image with a pixel loop that Highway compiles per CPU
 * target, split into ranges by ParallelRanges.
 */
#include "core/image_not.h"

#undef HWY_TARGET_INCLUDE
// foreach_target.h includes this path again for each further target, so it must name this very
// file; HWY_ONCE keeps the operator from being defined repeatedly.
#define HWY_TARGET_INCLUDE "core/image_not.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <cstdint>

#include "simd/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

// to[i] = 1 where from[i] is 0, else 0, for i in [begin, end).
[[KORV_LINE_ALIGNED_LOOPS]] void NotRange(const short* __restrict from, short* __restrict to, std::int64_t begin, std::int64_t end) {
#pragma omp simd
    // The result is strictly 0 or 1: 0 gives 1, while 7 and -3 both give 0.
    for (std::int64_t i = begin; i < end; ++i) to[i] = static_cast<short>(from[i] == 0);
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

Int16Image operator!(const Int16Image& src) {
    Int16Image result;
    result.ResizeUninitialised(src.GetHeightWidth());  // every pixel is written below
    // Objects and background trade places, and so do 8- and 4-connectivity; a NotConnected source
    // leaves the default NotConnected.
    if (src.GetConnected() == Connected::EightConnected) result.SetConnected(Connected::FourConnected);
    else if (src.GetConnected() == Connected::FourConnected) result.SetConnected(Connected::EightConnected);
    // Without a buffer, from an empty source or a deferred allocation error, there is nothing to
    // write.
    if (!result.IsInitialised()) return result;

    const std::int64_t n = src.NrPixels();
    const short* in = src.GetFirstPixelPtr();
    short* out = result.GetFirstPixelPtr();
    const auto invert = KORV_DISPATCH(NotRange);
    ParallelRanges(UseParallel(OpCode::OperatorImageNot, n), n, [in, out, invert](std::int64_t begin, std::int64_t end) {
        invert(in, out, begin, end);
    });
    return result;
}

}  // namespace QZ_Korvcore_V3
#endif
