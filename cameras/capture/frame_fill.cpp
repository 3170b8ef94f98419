#include "cameras/capture/frame_fill.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "cameras/capture/frame_fill.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "ops/colour/yuv_rgb_values.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"
#include "platform/capture.h"

// The row kernels are compiled once per target, so the byte shuffles and the conversion loops
// use the lanes of the processor the program runs on.
HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {
namespace {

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

void RGB24Row(const std::uint8_t* __restrict in, std::uint32_t* __restrict out, std::int64_t width) {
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

// Y0 in bits 0-7 of a group, U in 8-15, Y1 in 16-23, V in 24-31.
template <class P>
void YUY2Row(const std::uint8_t* __restrict in, std::uint32_t* __restrict out, std::int64_t groups) {
#pragma omp simd
    for (std::int64_t k = 0; k < groups; ++k) {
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
void NV12Row(const std::uint8_t* __restrict y, const std::uint8_t* __restrict c, std::uint32_t* __restrict out,
             std::int64_t pairs) {
#pragma omp simd
    for (std::int64_t k = 0; k < pairs; ++k) {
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

// The rows [begin, end) of a frame into the image's words, one row block of a thread.
void RGB24Rows(const std::uint8_t* data, std::int64_t stride, std::uint32_t* words, std::int64_t width,
               std::int64_t begin, std::int64_t end) {
    for (std::int64_t i = begin; i < end; ++i) RGB24Row(data + i * stride, words + i * width, width);
}

template <class P>
void YUY2Rows(const std::uint8_t* data, std::int64_t stride, std::uint32_t* words, std::int64_t width,
              std::int64_t begin, std::int64_t end) {
    for (std::int64_t i = begin; i < end; ++i) YUY2Row<P>(data + i * stride, words + i * width, width / 2);
}

// The chroma plane follows the height rows of luma, one chroma row for two luma rows.
template <class P>
void NV12Rows(const std::uint8_t* data, std::int64_t stride, std::int64_t height, std::uint32_t* words,
              std::int64_t width, std::int64_t begin, std::int64_t end) {
    const std::uint8_t* const chroma = data + stride * height;
    for (std::int64_t i = begin; i < end; ++i)
        NV12Row<P>(data + i * stride, chroma + i / 2 * stride, words + i * width, width / 2);
}

}  // namespace
}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

namespace {

// A fill costs about what a conversion of the same 888 pixel words costs, so it takes that
// conversion's parallel decision.
bool FillInParallel(const FrameBytes& frame) {
    return UseParallel(OpCode::ConvertYUV888ToRGB888Image, static_cast<std::int64_t>(frame.width) * frame.height);
}

// The image's 888 pixels as the words the row kernels write.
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

// body(words of the image, first row, end row) for blocks of rows shared among the threads.
template <class P, class RowBlockBody>
void ForEachRowBlock(const FrameBytes& frame, ColorImage<P>& image, RowBlockBody body) {
    std::uint32_t* const words = Words(image);
    ParallelRanges(FillInParallel(frame), frame.height,
                   [&](std::int64_t begin, std::int64_t end) { body(words, begin, end); }, LoopCost::Steady);
}

template <class P>
bool FillYUY2(const FrameBytes& frame, ColorImage<P>& image) {
    if (!Prepare(FrameFormat::YUY2, frame, image)) return false;
    ForEachRowBlock(frame, image, [&](std::uint32_t* words, std::int64_t begin, std::int64_t end) {
        KORV_DISPATCH(YUY2Rows<P>)(frame.data, frame.rowStride, words, frame.width, begin, end);
    });
    return true;
}

template <class P>
bool FillNV12(const FrameBytes& frame, ColorImage<P>& image) {
    if (!Prepare(FrameFormat::NV12, frame, image)) return false;
    ForEachRowBlock(frame, image, [&](std::uint32_t* words, std::int64_t begin, std::int64_t end) {
        KORV_DISPATCH(NV12Rows<P>)(frame.data, frame.rowStride, frame.height, words, frame.width, begin, end);
    });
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
    if (!Prepare(FrameFormat::RGB24, frame, image)) return false;
    ForEachRowBlock(frame, image, [&](std::uint32_t* words, std::int64_t begin, std::int64_t end) {
        KORV_DISPATCH(RGB24Rows)(frame.data, frame.rowStride, words, frame.width, begin, end);
    });
    return true;
}

bool FillYUY2Frame(const FrameBytes& frame, YUV888Image& image) { return FillYUY2(frame, image); }
bool FillYUY2Frame(const FrameBytes& frame, RGB888Image& image) { return FillYUY2(frame, image); }
bool FillNV12Frame(const FrameBytes& frame, YUV888Image& image) { return FillNV12(frame, image); }
bool FillNV12Frame(const FrameBytes& frame, RGB888Image& image) { return FillNV12(frame, image); }

}  // namespace QZ_Korvcore_V3

#endif
