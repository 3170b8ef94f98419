#include "cameras/capture/frame_fill.h"

#include <cstring>
#include <limits>

#include "core/base/parallel_loop.h"
#include "parallel/mcp_calib.h"
#include "platform/capture.h"

namespace QZ_Korvcore_V3 {

namespace {

// A fill costs about what a conversion of the same 888 pixel words costs, so it takes that
// conversion's parallel decision.
bool FillInParallel(const FrameBytes& frame) {
    return UseParallel(OpCode::ConvertYUV888ToRGB888Image, static_cast<std::int64_t>(frame.width) * frame.height);
}

// An 888 pixel as one little-endian word: the third channel (blue, V) in bits 0-7, the second
// (green, U) in 8-15, the first (red, Y) in 16-23, the fourth byte 0.
template <class P>
std::uint32_t* Words(ColorImage<P>& image) {
    static_assert(sizeof(P) == 4);
    return reinterpret_cast<std::uint32_t*>(image.GetFirstPixelPtr());
}

std::uint32_t LoadWord(const std::uint8_t* p) {
    std::uint32_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// The checks every fill makes before it touches the image.
template <class P>
bool Prepare(FrameFormat format, const FrameBytes& frame, ColorImage<P>& image) {
    const auto needed = FrameBytesNeeded(format, frame.rowStride, frame.width, frame.height);
    if (!needed || frame.data == nullptr || static_cast<std::uint64_t>(*needed) > frame.size) return false;
    image.ResizeUninitialised(HeightWidth(frame.height, frame.width));
    return true;
}

// body(row, first word of the image row) for every row, the rows shared among the threads.
template <class P, class RowBody>
void ForEachRow(const FrameBytes& frame, ColorImage<P>& image, RowBody body) {
    std::uint32_t* const words = Words(image);
    const std::int64_t width = frame.width;
    ParallelRanges(FillInParallel(frame), frame.height, [=](std::int64_t begin, std::int64_t end) {
        for (std::int64_t i = begin; i < end; ++i) body(i, words + i * width);
    }, LoopCost::Steady);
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
    const std::uint8_t* const data = frame.data;
    const std::int64_t stride = frame.rowStride, width = frame.width;
    ForEachRow(frame, image, [=](std::int64_t i, std::uint32_t* __restrict out) {
        const std::uint8_t* __restrict in = data + i * stride;
#pragma omp simd
        for (std::int64_t j = 0; j < width; ++j) {
            out[j] = static_cast<std::uint32_t>(in[3 * j]) | static_cast<std::uint32_t>(in[3 * j + 1]) << 8 |
                     static_cast<std::uint32_t>(in[3 * j + 2]) << 16;
        }
    });
    return true;
}

bool FillYUY2Frame(const FrameBytes& frame, YUV888Image& image) {
    if (!Prepare(FrameFormat::YUY2, frame, image)) return false;
    const std::uint8_t* const data = frame.data;
    const std::int64_t stride = frame.rowStride, groups = frame.width / 2;
    ForEachRow(frame, image, [=](std::int64_t i, std::uint32_t* __restrict out) {
        const std::uint8_t* __restrict in = data + i * stride;
#pragma omp simd
        for (std::int64_t k = 0; k < groups; ++k) {
            // Y0 in bits 0-7, U in 8-15, Y1 in 16-23, V in 24-31.
            const std::uint32_t group = LoadWord(in + 4 * k);
            const std::uint32_t uv = group >> 24 | (group & 0xFF00u);
            out[2 * k] = uv | (group & 0xFFu) << 16;
            out[2 * k + 1] = uv | (group & 0xFF0000u);
        }
    });
    return true;
}

bool FillNV12Frame(const FrameBytes& frame, YUV888Image& image) {
    if (!Prepare(FrameFormat::NV12, frame, image)) return false;
    const std::uint8_t* const data = frame.data;
    const std::int64_t stride = frame.rowStride, pairs = frame.width / 2;
    const std::uint8_t* const chroma = data + stride * frame.height;
    ForEachRow(frame, image, [=](std::int64_t i, std::uint32_t* __restrict out) {
        const std::uint8_t* __restrict y = data + i * stride;
        const std::uint8_t* __restrict c = chroma + i / 2 * stride;
#pragma omp simd
        for (std::int64_t k = 0; k < pairs; ++k) {
            const std::uint32_t uv = static_cast<std::uint32_t>(c[2 * k + 1]) | static_cast<std::uint32_t>(c[2 * k]) << 8;
            out[2 * k] = uv | static_cast<std::uint32_t>(y[2 * k]) << 16;
            out[2 * k + 1] = uv | static_cast<std::uint32_t>(y[2 * k + 1]) << 16;
        }
    });
    return true;
}

}  // namespace QZ_Korvcore_V3
