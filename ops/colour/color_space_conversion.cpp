#include "ops/colour/color_space_conversion.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/colour/color_space_conversion.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <cstdint>
#include <cstring>

#include "ops/colour/color_space_rules.h"
#include "ops/colour/hsv_lanes-inl.h"
#include "ops/colour/yuv_rgb_lanes-inl.h"
#include "simd/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

// to[i] = rule(from[i]) over one piece. Local restrict pointers: a store of a byte channel could
// otherwise change the pointers, and the loop would read them again for every pixel.
template <class SP, class DP, class PixelRule>
[[KORV_LINE_ALIGNED_LOOPS]] void PixelSpan(const SP* __restrict from, DP* __restrict to, std::int64_t n,
                                           PixelRule rule) {
    for (std::int64_t i = 0; i < n; ++i) to[i] = rule(from[i]);
}

// The same for 888 to 888 rules on pixel words, in vector lanes.
template <std::uint32_t (*Rule)(std::uint32_t)>
[[KORV_LINE_ALIGNED_LOOPS]] void WordSpan(const std::uint32_t* __restrict from, std::uint32_t* __restrict to,
                                          std::int64_t n) {
#pragma omp simd
    for (std::int64_t i = 0; i < n; ++i) to[i] = Rule(from[i]);
}

// YUV888 to RGB888 words by the 16-bit rule of yuv_rgb_lanes-inl.h, two vectors of words at a
// time; the pixels after the last pair by the word rule. Every step works within 128-bit
// blocks: a block of the channel lanes holds the block's four pixels of the first vector, then
// those of the second, and the words are put together in the same order.
[[KORV_LINE_ALIGNED_LOOPS]] void YuvToRgbWordSpan(const std::uint32_t* __restrict from, std::uint32_t* __restrict to,
                                                  std::int64_t n) {
    std::int64_t i = 0;
#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
    namespace hn = hwy::HWY_NAMESPACE;
    const hn::ScalableTag<std::uint32_t> d32;
    const hn::Repartition<std::uint8_t, decltype(d32)> d8;
    const hn::Repartition<std::int16_t, decltype(d32)> d16;
    const auto words = static_cast<std::int64_t>(hn::Lanes(d32));
    // The bytes of each block's four words by channel: V, U, Y, then the fourth bytes.
    alignas(16) static constexpr std::uint8_t kByChannel[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
    const auto byChannel = hn::LoadDup128(d8, kByChannel);
    const auto zero = hn::Zero(d8);
    const auto low = hn::Zero(d16), high = hn::Set(d16, 255);
    for (; i + 2 * words <= n; i += 2 * words) {
        const auto a = hn::TableLookupBytes(hn::BitCast(d8, hn::LoadU(d32, from + i)), byChannel);
        const auto b = hn::TableLookupBytes(hn::BitCast(d8, hn::LoadU(d32, from + i + words)), byChannel);
        const auto vu = hn::BitCast(d8, hn::InterleaveLower(d32, hn::BitCast(d32, a), hn::BitCast(d32, b)));
        const auto y = hn::BitCast(d8, hn::InterleaveUpper(d32, hn::BitCast(d32, a), hn::BitCast(d32, b)));
        const auto rgb = yuv_lanes::HWY_NAMESPACE::YuvToRgb(d16, hn::BitCast(d16, hn::InterleaveLower(d8, y, zero)),
                                                            hn::BitCast(d16, hn::InterleaveUpper(d8, vu, zero)),
                                                            hn::BitCast(d16, hn::InterleaveLower(d8, vu, zero)));
        const auto clamp = [&](hn::Vec<decltype(d16)> x) { return hn::Min(hn::Max(x, low), high); };
        const auto bg = hn::Or(clamp(rgb.b), hn::ShiftLeft<8>(clamp(rgb.g))), r = clamp(rgb.r);
        hn::StoreU(hn::BitCast(d32, hn::InterleaveLower(d16, bg, r)), d32, to + i);
        hn::StoreU(hn::BitCast(d32, hn::InterleaveUpper(d16, bg, r)), d32, to + i + words);
    }
#endif
    for (; i < n; ++i) to[i] = colour_rules::WordRule<YuvToRgbValues>(from[i]);
}

// The HSV rules of 888 pixels on kLanes pixel words at a time; the pixels after the last whole
// group by the pixel rule.
template <bool kToRgb, class SP, class DP>
[[KORV_LINE_ALIGNED_LOOPS]] void HsvSpan(const SP* from, DP* to, std::int64_t n) {
    namespace lanes = hsv_lanes::HWY_NAMESPACE;
    static_assert(sizeof(SP) == 4 && sizeof(DP) == 4 && sizeof(lanes::U32) == 4 * lanes::kLanes);
    std::int64_t i = 0;
    for (; i + lanes::kLanes <= n; i += lanes::kLanes) {
        lanes::U32 words;
        std::memcpy(&words, from + i, sizeof words);
        if constexpr (kToRgb) words = lanes::HsvToRgb(words);
        else words = lanes::RgbToHsv(words);
        std::memcpy(static_cast<void*>(to + i), &words, sizeof words);
    }
    for (; i < n; ++i) {
        if constexpr (kToRgb) to[i] = colour_rules::HsvToRgb(from[i], "ConvertHSV888ToRGB888Pixel");
        else to[i] = colour_rules::RgbToHsv(from[i]);
    }
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

namespace {

using colour_rules::HsvToRgb;
using colour_rules::PlainWidth;
using colour_rules::RgbToHsv;
using colour_rules::RgbToYuv;
using colour_rules::WordRule;
using colour_rules::YuvToRgb;

// Checks the source and sizes the destination; false when there is nothing to convert (an error
// raised, or deferred inside a parallel region).
template <class SP, class DP>
bool PrepareDest(const ColorImage<SP>& src, ColorImage<DP>& dest, const char* name) {
    if (!src.IsInitialised()) {
        RaiseOrDefer(name, "src is not initialised");
        return false;
    }
    dest.Resize(src.GetHeightWidth());
    return dest.IsInitialised();
}

// The common frame: check, resize, one parallel pass from pixel i to pixel i. Errors of the
// pixel rule raised inside the region are rethrown by the loop after the join.
template <class SP, class DP, class PixelRule>
void ConvertPixels(const ColorImage<SP>& src, ColorImage<DP>& dest, const char* name, OpCode code,
                   PixelRule rule) {
    if (!PrepareDest(src, dest, name)) return;
    const auto n = static_cast<std::int32_t>(src.NrPixels());
    const SP* source = src.GetFirstPixelPtr();
    DP* target = dest.GetFirstPixelPtr();
    ParallelRanges(UseParallel(code, n), n, [=](std::int64_t begin, std::int64_t end) {
        KORV_DISPATCH(PixelSpan<SP, DP, PixelRule>)(source + begin, target + begin, end - begin, rule);
    });
}

// The frame of ConvertPixels for 888 to 888 rules on words: kernel, dispatched once per call,
// converts each span.
using WordSpanKernel = void (*)(const std::uint32_t*, std::uint32_t*, std::int64_t);
template <class SP, class DP>
void ConvertWords(const ColorImage<SP>& src, ColorImage<DP>& dest, const char* name, OpCode code,
                  WordSpanKernel kernel) {
    static_assert(sizeof(SP) == 4 && sizeof(DP) == 4);
    if (!PrepareDest(src, dest, name)) return;
    const auto n = static_cast<std::int32_t>(src.NrPixels());
    const auto* source = reinterpret_cast<const std::uint32_t*>(src.GetFirstPixelPtr());
    auto* target = reinterpret_cast<std::uint32_t*>(dest.GetFirstPixelPtr());
    ParallelRanges(UseParallel(code, n), n, [=](std::int64_t begin, std::int64_t end) {
        kernel(source + begin, target + begin, end - begin);
    });
}

// The frame of ConvertPixels for the HSV rules of 888 pixels in vector lanes.
template <bool kToRgb, class SP, class DP>
void ConvertLanes(const ColorImage<SP>& src, ColorImage<DP>& dest, const char* name, OpCode code) {
    if (!PrepareDest(src, dest, name)) return;
    const auto n = static_cast<std::int32_t>(src.NrPixels());
    const SP* source = src.GetFirstPixelPtr();
    DP* target = dest.GetFirstPixelPtr();
    ParallelRanges(UseParallel(code, n), n, [=](std::int64_t begin, std::int64_t end) {
        KORV_DISPATCH(HsvSpan<kToRgb, SP, DP>)(source + begin, target + begin, end - begin);
    });
}

}  // namespace

RGB888Pixel ConvertHSV888ToRGB888Pixel(const HSV888Pixel& hsv) {
    return HsvToRgb(hsv, "ConvertHSV888ToRGB888Pixel");
}
RGB161616Pixel ConvertHSV161616ToRGB161616Pixel(const HSV161616Pixel& hsv) {
    return HsvToRgb(hsv, "ConvertHSV161616ToRGB161616Pixel");
}
HSV888Pixel ConvertRGB888ToHSV888Pixel(const RGB888Pixel& rgb) { return RgbToHsv(rgb); }
RGB888Pixel ConvertYUV888ToRGB888Pixel(const YUV888Pixel& yuv) { return YuvToRgb(yuv); }

void ConvertHSV161616To888Image(const HSV161616Image& src, HSV888Image& dest) {
    ConvertPixels(src, dest, "ConvertHSV161616To888Image", OpCode::ConvertHSV161616To888Image,
                  [](const HSV161616Pixel& p) {
                      return HSV888Pixel(static_cast<std::uint8_t>(p.first / 128),
                                         static_cast<std::uint8_t>(p.second / 128),
                                         static_cast<std::uint8_t>(p.third));
                  });
}
void ConvertHSV888To161616Image(const HSV888Image& src, HSV161616Image& dest) {
    ConvertPixels(src, dest, "ConvertHSV888To161616Image", OpCode::ConvertHSV888To161616Image,
                  [](const HSV888Pixel& p) {
                      return HSV161616Pixel(static_cast<std::int16_t>(p.first * 128),
                                            static_cast<std::int16_t>(p.second * 128), p.third);
                  });
}
void ConvertYUV161616To888Image(const YUV161616Image& src, YUV888Image& dest) {
    ConvertPixels(src, dest, "ConvertYUV161616To888Image", OpCode::ConvertYUV161616To888Image,
                  [](const YUV161616Pixel& p) { return PlainWidth<YUV888Pixel>(p); });
}
void ConvertYUV888To161616Image(const YUV888Image& src, YUV161616Image& dest) {
    ConvertPixels(src, dest, "ConvertYUV888To161616Image", OpCode::ConvertYUV888To161616Image,
                  [](const YUV888Pixel& p) { return PlainWidth<YUV161616Pixel>(p); });
}
void ConvertHSV888ToRGB888Image(const HSV888Image& src, RGB888Image& dest) {
    ConvertLanes<true>(src, dest, "ConvertHSV888ToRGB888Image", OpCode::ConvertHSV888ToRGB888Image);
}
void ConvertHSV161616ToRGB161616Image(const HSV161616Image& src, RGB161616Image& dest) {
    ConvertPixels(src, dest, "ConvertHSV161616ToRGB161616Image", OpCode::ConvertHSV161616ToRGB161616Image,
                  [](const HSV161616Pixel& p) { return HsvToRgb(p, "ConvertHSV161616ToRGB161616Pixel"); });
}
void ConvertRGB888ToHSVImage(const RGB888Image& src, HSV888Image& dest) {
    ConvertLanes<false>(src, dest, "ConvertRGB888ToHSVImage", OpCode::ConvertRGB888ToHSV888Image);
}
void ConvertRGB161616ToHSVImage(const RGB161616Image& src, HSV161616Image& dest) {
    ConvertPixels(src, dest, "ConvertRGB161616ToHSVImage", OpCode::ConvertRGB161616ToHSV161616Image,
                  [](const RGB161616Pixel& p) { return RgbToHsv(p); });
}
void ConvertRGB888ToYUVImage(const RGB888Image& src, YUV888Image& dest) {
    ConvertWords(src, dest, "ConvertRGB888ToYUVImage", OpCode::ConvertRGB888ToYUV888Image,
                 KORV_DISPATCH(WordSpan<WordRule<RgbToYuvValues>>));
}
void ConvertRGB161616ToYUVImage(const RGB161616Image& src, YUV161616Image& dest) {
    ConvertPixels(src, dest, "ConvertRGB161616ToYUVImage", OpCode::ConvertRGB161616ToYUV161616Image,
                  [](const RGB161616Pixel& p) { return RgbToYuv(p); });
}
void ConvertYUV888ToRGB888Image(const YUV888Image& src, RGB888Image& dest) {
    ConvertWords(src, dest, "ConvertYUV888ToRGB888Image", OpCode::ConvertYUV888ToRGB888Image,
                 KORV_DISPATCH(YuvToRgbWordSpan));
}
void ConvertYUV161616ToRGB161616Image(const YUV161616Image& src, RGB161616Image& dest) {
    ConvertPixels(src, dest, "ConvertYUV161616ToRGB161616Image", OpCode::ConvertYUV161616ToRGB161616Image,
                  [](const YUV161616Pixel& p) { return YuvToRgb(p); });
}

}  // namespace QZ_Korvcore_V3

#endif
