#include "ops/ordinal/ord_image_conversion.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/ordinal/ord_image_conversion.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "simd/cast_kernel.h"
#include "simd/cast_lines-inl.h"
#include "simd/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

// One piece of the conversion: whole vectors made in registers, stored in place (a result past
// the caches: CastRangeStreaming).
template <class S, class D>
[[KORV_LINE_ALIGNED_LOOPS]] void ConvertPiece(const S* from, D* to, std::int64_t n) {
    cast_detail::HWY_NAMESPACE::CastVectors(from, to, n);
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "core/pixel_type_lists.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"
#include "simd/cast_streaming.h"
#include "simd/dispatch.h"
#include "simd/streaming_store.h"  // kStreamingBytes

namespace QZ_Korvcore_V3 {

template <class S, class D>
void OrdImageTConversion(const OrdImage<S>& src, OrdImage<D>& dest) {
    static constexpr const char* kName = "OrdImageTConversion";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    if (src.GetBuf() == dest.GetBuf()) return RaiseOrDefer(kName, "src and dest are the same image");
    dest.ResizeUninitialised(src.GetHeightWidth());  // every pixel is written below
    if (!dest.IsInitialised()) return;  // allocation failure deferred inside a parallel region

    const auto n = static_cast<std::int32_t>(src.NrPixels());
    const S* from = src.GetFirstPixelPtr();
    D* to = dest.GetFirstPixelPtr();
    // Results too large for the caches are made vector by vector in registers and written past
    // the caches where that measured faster (see kCastLines). The two types fix what an element
    // costs: a loop whose result stays in the caches is steady, so a team that paid keeps its
    // rows (larger ones measured faster waiting for the whole team).
    const bool parallel = UseParallel(OpCode::OrdImageConversion, n);
    const bool cached = static_cast<std::int64_t>(n) * static_cast<std::int64_t>(sizeof(D)) < kStreamingBytes;
    const bool large = kCastLines<S, D> && !cached;
    ParallelRanges(parallel, n, [=](std::int64_t begin, std::int64_t end) {
        if constexpr (std::is_same_v<S, D>) {
            // A bit copy: NaN payloads and negative zeros arrive as they were.
            std::memcpy(to + begin, from + begin, static_cast<std::size_t>(end - begin) * sizeof(S));
        } else if constexpr (!kCastLines<S, D>) {
            CastRange(from + begin, to + begin, end - begin);
        } else if (large) {
            CastRangeStreaming(from + begin, to + begin, end - begin);
        } else {
            KORV_DISPATCH(ConvertPiece<S, D>)(from + begin, to + begin, end - begin);
        }
    }, cached ? LoopCost::Steady : LoopCost::Varies);
}

#define KORV_INSTANTIATE_PAIR(S, D) template void OrdImageTConversion(const OrdImage<S>&, OrdImage<D>&);
#define KORV_INSTANTIATE_ROW(S) KORV_FOR_EACH_ORD_TYPE_WITH(KORV_INSTANTIATE_PAIR, S)
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE_ROW)
#undef KORV_INSTANTIATE_ROW
#undef KORV_INSTANTIATE_PAIR

}  // namespace QZ_Korvcore_V3

#endif
