#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "cameras/capture/frame_fill.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/image_classes.h"
#include "ops/colour/yuv_rgb_values.h"

// Per target.
#include "ops/colour/yuv_rgb_lanes-inl.h"

// The row kernels, compiled once per target so each loop takes the width of the processor.
HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {
namespace frame_rows {

// An 888 pixel as one little-endian word: the third channel (blue, V) in bits 0-7, the second
// (green, U) in 8-15, the first (red, Y) in 16-23, the fourth byte 0.
[[gnu::always_inline]] inline std::uint32_t Word(std::uint32_t first, std::uint32_t second, std::uint32_t third) {
    return third | second << 8 | first << 16;
}
// The RGB888 word of a Y, U and V, as Convert converts a YUV888 pixel.
[[gnu::always_inline]] inline std::uint32_t RgbWord(std::uint32_t y, std::uint32_t u, std::uint32_t v) {
    const Channels3 rgb = YuvToRgbValues(static_cast<std::int32_t>(y), static_cast<std::int32_t>(u),
                                         static_cast<std::int32_t>(v));
    return Word(static_cast<std::uint32_t>(rgb.first), static_cast<std::uint32_t>(rgb.second),
                static_cast<std::uint32_t>(rgb.third));
}

[[gnu::always_inline]] inline std::uint32_t LoadWord(const std::uint8_t* p) {
    std::uint32_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

[[gnu::always_inline]] inline std::uint32_t LoadPair(const std::uint8_t* p) {
    std::uint16_t pair;
    std::memcpy(&pair, p, sizeof pair);
    return pair;
}

// Four pixels of three bytes into four words, by one byte shuffle; lanes 16 and up select from
// the zero vector.
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
constexpr Bytes16 kFourPixels = {0, 1, 2, 16, 3, 4, 5, 16, 6, 7, 8, 16, 9, 10, 11, 16};

[[gnu::always_inline]] inline void RGB24Row(const std::uint8_t* __restrict in, const std::uint8_t*,
                                            std::uint32_t* __restrict out, std::int64_t width) {
    std::int64_t j = 0;
    // A shuffle loads 16 bytes for 12: it stops where the row's bytes end.
    for (; 3 * j + 16 <= 3 * width; j += 4) {
        Bytes16 bytes;
        std::memcpy(&bytes, in + 3 * j, sizeof bytes);
        const Bytes16 words = __builtin_shuffle(bytes, Bytes16{}, kFourPixels);
        std::memcpy(out + j, &words, sizeof words);
    }
    for (; j < width; ++j) out[j] = Word(in[3 * j + 2], in[3 * j + 1], in[3 * j]);
}

#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
namespace hn = hwy::HWY_NAMESPACE;
using D16 = hn::ScalableTag<std::int16_t>;
using DBytes = hn::ScalableTag<std::uint8_t>;
using V16 = hn::Vec<D16>;

struct Yuv16 {
    V16 y, u, v;
};

// The bytes of two halves of 16-bit lanes, saturated: for RGB the clamp of YuvToRgbValues.
[[gnu::always_inline]] inline hn::Vec<DBytes> Bytes(V16 low, V16 high) {
    const hn::Rebind<std::uint8_t, D16> dh;
    return hn::Combine(DBytes(), hn::DemoteTo(dh, high), hn::DemoteTo(dh, low));
}

// 2 Lanes(D16) pixels, given as two halves of Y, U and V lanes, into their words as P.
template <class P>
[[gnu::always_inline]] inline void StorePixels(const Yuv16& low, const Yuv16& high, std::uint32_t* out) {
    const DBytes d8;
    auto* const bytes = reinterpret_cast<std::uint8_t*>(out);
    if constexpr (std::is_same_v<P, YUV888Pixel>) {
        hn::StoreInterleaved4(Bytes(low.v, high.v), Bytes(low.u, high.u), Bytes(low.y, high.y), hn::Zero(d8), d8, bytes);
    } else {
        namespace lanes = yuv_lanes::HWY_NAMESPACE;
        const auto rgbLow = lanes::YuvToRgb(D16(), low.y, low.u, low.v);
        const auto rgbHigh = lanes::YuvToRgb(D16(), high.y, high.u, high.v);
        hn::StoreInterleaved4(Bytes(rgbLow.b, rgbHigh.b), Bytes(rgbLow.g, rgbHigh.g), Bytes(rgbLow.r, rgbHigh.r),
                              hn::Zero(d8), d8, bytes);
    }
}
#endif

// Y0 in bits 0-7 of a group, U in 8-15, Y1 in 16-23, V in 24-31.
template <class P>
[[gnu::always_inline]] inline void YUY2Row(const std::uint8_t* __restrict in, const std::uint8_t*,
                                           std::uint32_t* __restrict out, std::int64_t width) {
    std::int64_t j = 0;
#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
    // A vector of bytes holds Lanes(D16) pixels; byte shuffles within each group of four give
    // every pixel its group's U and V.
    const D16 d;
    const DBytes d8;
    const std::int64_t n = static_cast<std::int64_t>(hn::Lanes(d));
    alignas(16) static constexpr std::uint8_t kU[16] = {1, 0x80, 1, 0x80, 5, 0x80, 5, 0x80,
                                                        9, 0x80, 9, 0x80, 13, 0x80, 13, 0x80};
    alignas(16) static constexpr std::uint8_t kV[16] = {3, 0x80, 3, 0x80, 7, 0x80, 7, 0x80,
                                                        11, 0x80, 11, 0x80, 15, 0x80, 15, 0x80};
    const auto uIndex = hn::LoadDup128(d8, kU), vIndex = hn::LoadDup128(d8, kV);
    const auto yMask = hn::Set(d, 0xFF);
    for (; j + 2 * n <= width; j += 2 * n) {
        const auto half = [&](std::int64_t k) {
            const auto bytes = hn::LoadU(d8, in + 2 * k);
            return Yuv16{hn::And(hn::BitCast(d, bytes), yMask), hn::BitCast(d, hn::TableLookupBytesOr0(bytes, uIndex)),
                         hn::BitCast(d, hn::TableLookupBytesOr0(bytes, vIndex))};
        };
        StorePixels<P>(half(j), half(j + n), out + j);
    }
#endif
    // The rest of the row, and on the scalar fallback the whole row.
    const std::int64_t groups = width / 2;
#pragma omp simd
    for (std::int64_t k = j / 2; k < groups; ++k) {
        const std::uint32_t group = LoadWord(in + 4 * k);
        const std::uint32_t y0 = group & 0xFF, u = group >> 8 & 0xFF, y1 = group >> 16 & 0xFF, v = group >> 24;
        if constexpr (std::is_same_v<P, YUV888Pixel>) {
            out[2 * k] = Word(y0, u, v);
            out[2 * k + 1] = Word(y1, u, v);
        } else {
            out[2 * k] = RgbWord(y0, u, v);
            out[2 * k + 1] = RgbWord(y1, u, v);
        }
    }
}

template <class P>
[[gnu::always_inline]] inline void NV12Row(const std::uint8_t* __restrict y, const std::uint8_t* __restrict c,
                                           std::uint32_t* __restrict out, std::int64_t width) {
    std::int64_t j = 0;
#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
    // Lanes(D16) bytes of each plane widened to 16 bits; byte shuffles within each pair of chroma
    // lanes give both pixels of the pair its U and V.
    const D16 d;
    const hn::Rebind<std::uint8_t, D16> dh;
    const std::int64_t n = static_cast<std::int64_t>(hn::Lanes(d));
    alignas(16) static constexpr std::uint8_t kU[16] = {0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13};
    alignas(16) static constexpr std::uint8_t kV[16] = {2, 3, 2, 3, 6, 7, 6, 7, 10, 11, 10, 11, 14, 15, 14, 15};
    const auto uIndex = hn::BitCast(d, hn::LoadDup128(hn::Repartition<std::uint8_t, D16>(), kU));
    const auto vIndex = hn::BitCast(d, hn::LoadDup128(hn::Repartition<std::uint8_t, D16>(), kV));
    for (; j + 2 * n <= width; j += 2 * n) {
        const auto half = [&](std::int64_t k) {
            const auto chroma = hn::PromoteTo(d, hn::LoadU(dh, c + k));
            return Yuv16{hn::PromoteTo(d, hn::LoadU(dh, y + k)), hn::TableLookupBytes(chroma, uIndex),
                         hn::TableLookupBytes(chroma, vIndex)};
        };
        StorePixels<P>(half(j), half(j + n), out + j);
    }
#endif
    // The rest of the row, and on the scalar fallback the whole row.
    const std::int64_t pairs = width / 2;
#pragma omp simd
    for (std::int64_t k = j / 2; k < pairs; ++k) {
        // Two bytes at once: the first in bits 0-7.
        const std::uint32_t ys = LoadPair(y + 2 * k), uv = LoadPair(c + 2 * k);
        const std::uint32_t y0 = ys & 0xFF, y1 = ys >> 8, u = uv & 0xFF, v = uv >> 8;
        if constexpr (std::is_same_v<P, YUV888Pixel>) {
            out[2 * k] = Word(y0, u, v);
            out[2 * k + 1] = Word(y1, u, v);
        } else {
            out[2 * k] = RgbWord(y0, u, v);
            out[2 * k + 1] = RgbWord(y1, u, v);
        }
    }
}

// Rows begin..end of a frame into the image words, the row loop inside the target's code; chroma
// is where the NV12 chroma rows start.
template <void (*kRow)(const std::uint8_t*, const std::uint8_t*, std::uint32_t*, std::int64_t)>
void Rows(const std::uint8_t* data, const std::uint8_t* chroma, std::int64_t stride, std::uint32_t* words,
          std::int64_t width, std::int64_t begin, std::int64_t end) {
    for (std::int64_t i = begin; i < end; ++i) kRow(data + i * stride, chroma + i / 2 * stride, words + i * width, width);
}

void RGB24Rows(const std::uint8_t* data, const std::uint8_t* chroma, std::int64_t stride, std::uint32_t* words,
               std::int64_t width, std::int64_t begin, std::int64_t end) {
    Rows<RGB24Row>(data, chroma, stride, words, width, begin, end);
}
template <class P>
void YUY2Rows(const std::uint8_t* data, const std::uint8_t* chroma, std::int64_t stride, std::uint32_t* words,
              std::int64_t width, std::int64_t begin, std::int64_t end) {
    Rows<YUY2Row<P>>(data, chroma, stride, words, width, begin, end);
}
template <class P>
void NV12Rows(const std::uint8_t* data, const std::uint8_t* chroma, std::int64_t stride, std::uint32_t* words,
              std::int64_t width, std::int64_t begin, std::int64_t end) {
    Rows<NV12Row<P>>(data, chroma, stride, words, width, begin, end);
}

}  // namespace frame_rows
}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include <limits>

#include "cameras/capture/frame_fill.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"
#include "platform/capture.h"
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

namespace {

// A fill costs about what a conversion of the same 888 pixel words costs, so it takes that
// conversion's parallel decision.
bool FillInParallel(const FrameBytes& frame) {
    return UseParallel(OpCode::ConvertYUV888ToRGB888Image, static_cast<std::int64_t>(frame.width) * frame.height);
}

// The pixels of an 888 image as words (frame_rows::Word).
template <class P>
std::uint32_t* Words(ColorImage<P>& image) {
    static_assert(sizeof(P) == 4);
    return reinterpret_cast<std::uint32_t*>(image.GetFirstPixelPtr());
}

// The checks every fill makes before it touches the image.
template <class P>
bool Prepare(FrameFormat format, const FrameBytes& frame, ColorImage<P>& image) {
    const auto needed = FrameBytesNeeded(format, frame.rowStride, frame.width, frame.height);
    if (!needed || frame.data == nullptr || static_cast<std::uint64_t>(*needed) > frame.size) return false;
    image.ResizeUninitialised(HeightWidth(frame.height, frame.width));
    return true;
}

using RowsKernel = void (*)(const std::uint8_t*, const std::uint8_t*, std::int64_t, std::uint32_t*, std::int64_t,
                            std::int64_t, std::int64_t);

// Fills the image from the frame by one target's kernel, the rows shared among the threads.
template <class P>
bool Fill(FrameFormat format, const FrameBytes& frame, ColorImage<P>& image, RowsKernel rows) {
    if (!Prepare(format, frame, image)) return false;
    const std::uint8_t* const data = frame.data;
    const std::uint8_t* const chroma = data + frame.rowStride * frame.height;
    std::uint32_t* const words = Words(image);
    const std::int64_t stride = frame.rowStride, width = frame.width;
    ParallelRanges(FillInParallel(frame), frame.height, [=](std::int64_t begin, std::int64_t end) {
        rows(data, chroma, stride, words, width, begin, end);
    }, LoopCost::Steady);
    return true;
}

}  // namespace

FrameFormat FrameFormatOf(std::uint32_t pixelFormat) {
    switch (pixelFormat) {
        case QZ_OS_Specific::kPixelFormatBGR24: return FrameFormat::RGB24;
        case QZ_OS_Specific::kPixelFormatYUYV: return FrameFormat::YUY2;
        case QZ_OS_Specific::kPixelFormatNV12: return FrameFormat::NV12;
        default: return FrameFormat::Unsupported;
    }
}

std::optional<std::int64_t> FrameBytesNeeded(FrameFormat format, std::int64_t rowStride, std::int32_t width,
                                             std::int32_t height) {
    if (width < 1 || height < 1 || rowStride > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    const std::int64_t w = width, h = height;
    std::int64_t rowBytes = 0, rows = h;
    switch (format) {
        case FrameFormat::RGB24: rowBytes = 3 * w; break;
        case FrameFormat::YUY2:
            if (w % 2 != 0) return std::nullopt;
            rowBytes = 2 * w;
            break;
        case FrameFormat::NV12:
            if (w % 2 != 0 || h % 2 != 0) return std::nullopt;
            rowBytes = w;
            rows = h + h / 2;
            break;
        case FrameFormat::Unsupported: return std::nullopt;
    }
    if (rowStride < rowBytes) return std::nullopt;
    return rowStride * (rows - 1) + rowBytes;
}

bool FillRGB24Frame(const FrameBytes& frame, RGB888Image& image) {
    return Fill(FrameFormat::RGB24, frame, image, KORV_DISPATCH(frame_rows::RGB24Rows));
}

bool FillYUY2Frame(const FrameBytes& frame, YUV888Image& image) {
    return Fill(FrameFormat::YUY2, frame, image, KORV_DISPATCH(frame_rows::YUY2Rows<YUV888Pixel>));
}
bool FillYUY2Frame(const FrameBytes& frame, RGB888Image& image) {
    return Fill(FrameFormat::YUY2, frame, image, KORV_DISPATCH(frame_rows::YUY2Rows<RGB888Pixel>));
}
bool FillNV12Frame(const FrameBytes& frame, YUV888Image& image) {
    return Fill(FrameFormat::NV12, frame, image, KORV_DISPATCH(frame_rows::NV12Rows<YUV888Pixel>));
}
bool FillNV12Frame(const FrameBytes& frame, RGB888Image& image) {
    return Fill(FrameFormat::NV12, frame, image, KORV_DISPATCH(frame_rows::NV12Rows<RGB888Pixel>));
}

}  // namespace QZ_Korvcore_V3
#endif
