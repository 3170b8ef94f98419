#include "ops/convert/ord_rgb_conversion.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/convert/ord_rgb_conversion.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <cstdint>
#include <type_traits>

#include "simd/cast_kernel.h"
#include "simd/lanes-inl.h"
#include "simd/streaming_store-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

// to[i] = rule(from[i]) over one piece, the rule inlined into the target's loop.
template <class S, class D, class Rule>
[[KORV_LINE_ALIGNED_LOOPS]] void ConvertSpan(const S* __restrict from, D* __restrict to, std::int64_t count,
                                             Rule rule) {
#pragma omp simd
    for (std::int64_t i = 0; i < count; ++i) to[i] = rule(from[i]);
}

// out[k] = the grey of pixel word from[k] (B, G, R, pad): GreyOf's sum stays below 25551, where
// (sum x 5243) >> 19 is sum / 100. Plain pointer parameters, so a byte store cannot change
// them and the loop does not read them again for every pixel.
template <class T>
[[KORV_LINE_ALIGNED_LOOPS]] void GreySpan(const std::uint32_t* __restrict from, T* __restrict out,
                                          std::int64_t count) {
#pragma omp simd
    for (std::int64_t k = 0; k < count; ++k) {
        const std::uint32_t w = from[k];
        const std::uint32_t sum = 30 * ((w >> 16) & 0xFF) + 59 * ((w >> 8) & 0xFF) + 11 * (w & 0xFF) + 50;
        out[k] = static_cast<T>(static_cast<std::int32_t>((sum * 5243u) >> 19));
    }
}

// The grey of one piece, a result too large for the caches written past them.
template <class T>
void GreyPiece(const std::uint32_t* from, T* to, std::int64_t count, bool streaming) {
    if (streaming)
        HWY_NAMESPACE::WriteStreaming(to, count,
                                      [=](T* out, std::int64_t b, std::int64_t n) { GreySpan(from + b, out, n); });
    else GreySpan(from, to, count);
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "core/pixel_type_lists.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"
#include "simd/dispatch.h"
#include "simd/streaming_store.h"

namespace QZ_Korvcore_V3 {

namespace {

// The common frame of the six conversions: check, resize, one pass from pixel i to pixel i.
template <class SrcImg, class DestImg, class PixelRule>
void ConvertPixels(const SrcImg& src, DestImg& dest, const char* name, OpCode code, PixelRule rule) {
    // Inside a parallel region the error is recorded and the frame goes on: dest takes the
    // source's stored size, and there is no pixel to convert.
    if (!src.IsInitialised()) RaiseOrDefer(name, "src is not initialised");
    if (!src.IsInitialised()) return dest.Resize(src.GetHeightWidth());
    dest.ResizeUninitialised(src.GetHeightWidth());  // every pixel is written below
    if (!dest.IsInitialised()) return;
    const auto n = static_cast<std::int32_t>(src.NrPixels());
    const auto* from = src.GetFirstPixelPtr();
    auto* to = dest.GetFirstPixelPtr();
    using S = std::remove_cv_t<std::remove_pointer_t<decltype(from)>>;
    using D = std::remove_pointer_t<decltype(to)>;
    ParallelRanges(UseParallel(code, n), n, [=](std::int64_t begin, std::int64_t end) {
        KORV_DISPATCH(ConvertSpan<S, D, PixelRule>)(from + begin, to + begin, end - begin, rule);
    });
}

template <class T>
std::uint8_t ClampToByte(T v) {
    if constexpr (std::is_same_v<T, unsigned char>) {
        return v;
    } else {
        const std::int32_t i = CastLane<std::int32_t>(v);
        return static_cast<std::uint8_t>(i < 0 ? 0 : i > 255 ? 255 : i);
    }
}

int GreyOf(const RGB161616Pixel& p) { return (30 * p.first + 59 * p.second + 11 * p.third + 50) / 100; }

}  // namespace

template <class T>
void ConvertOrdToRGB888Image(const OrdImage<T>& src, RGB888Image& dest) {
    ConvertPixels(src, dest, "ConvertOrdToRGB888Image", OpCode::ConvertOrdToRGB888Image, [](T v) {
        const std::uint8_t c = ClampToByte(v);
        return RGB888Pixel(c, c, c);
    });
}

template <class T>
void ConvertOrdToRGB161616Image(const OrdImage<T>& src, RGB161616Image& dest) {
    ConvertPixels(src, dest, "ConvertOrdToRGB161616Image", OpCode::ConvertOrdToRGB161616Image, [](T v) {
        const auto c = CastLane<std::int16_t>(v);
        return RGB161616Pixel(c, c, c);
    });
}

template <class T>
void ConvertRGB888ToOrdImage(const RGB888Image& src, OrdImage<T>& dest) {
    static constexpr const char* kName = "ConvertRGB888ToOrdImage";
    if (!src.IsInitialised()) RaiseOrDefer(kName, "src is not initialised");
    if (!src.IsInitialised()) return dest.Resize(src.GetHeightWidth());
    dest.ResizeUninitialised(src.GetHeightWidth());  // every pixel is written below
    if (!dest.IsInitialised()) return;
    const auto n = static_cast<std::int32_t>(src.NrPixels());
    // The pixel as one little-endian word (B, G, R, pad), so the loop runs in 32-bit lanes.
    const auto* source = reinterpret_cast<const std::uint32_t*>(src.GetFirstPixelPtr());
    T* target = dest.GetFirstPixelPtr();
    const bool streaming = static_cast<std::int64_t>(n) * static_cast<std::int64_t>(sizeof(T)) >= kStreamingBytes;
    ParallelRanges(UseParallel(OpCode::ConvertRGB888ToOrdImage, n), n, [=](std::int64_t begin, std::int64_t end) {
        KORV_DISPATCH(GreyPiece<T>)(source + begin, target + begin, end - begin, streaming);
    });
}

template <class T>
void ConvertRGB161616ToOrdImage(const RGB161616Image& src, OrdImage<T>& dest) {
    ConvertPixels(src, dest, "ConvertRGB161616ToOrdImage", OpCode::ConvertRGB161616ToOrdImage,
                  [](const RGB161616Pixel& p) { return static_cast<T>(GreyOf(p)); });
}

void ConvertRGB888To161616Image(const RGB888Image& src, RGB161616Image& dest) {
    ConvertPixels(src, dest, "ConvertRGB888To161616Image", OpCode::ConvertRGB888To161616Image,
                  [](const RGB888Pixel& p) { return RGB161616Pixel(p.first, p.second, p.third); });
}

void ConvertRGB161616To888Image(const RGB161616Image& src, RGB888Image& dest) {
    ConvertPixels(src, dest, "ConvertRGB161616To888Image", OpCode::ConvertRGB161616To888Image,
                  [](const RGB161616Pixel& p) {
                      return RGB888Pixel(static_cast<std::uint8_t>(p.first), static_cast<std::uint8_t>(p.second),
                                         static_cast<std::uint8_t>(p.third));
                  });
}

#define KORV_INSTANTIATE(T)                                                          \
    template void ConvertOrdToRGB888Image(const OrdImage<T>&, RGB888Image&);         \
    template void ConvertOrdToRGB161616Image(const OrdImage<T>&, RGB161616Image&);   \
    template void ConvertRGB888ToOrdImage(const RGB888Image&, OrdImage<T>&);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

template void ConvertRGB161616ToOrdImage(const RGB161616Image&, OrdImage<short>&);
template void ConvertRGB161616ToOrdImage(const RGB161616Image&, OrdImage<int>&);
template void ConvertRGB161616ToOrdImage(const RGB161616Image&, OrdImage<float>&);
template void ConvertRGB161616ToOrdImage(const RGB161616Image&, OrdImage<double>&);

}  // namespace QZ_Korvcore_V3

#endif
