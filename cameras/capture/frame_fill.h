#pragma once
// Images from the bytes of a captured frame, in the three frame formats the capture camera
// knows. A frame is `height` rows of `rowStride` bytes each (the last may end after its pixels);
// no row is flipped. The fills write every pixel of the image, its fourth byte as 0.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

enum class FrameFormat {
    Unsupported,
    RGB24,  // three bytes a pixel: blue, green, red
    YUY2,   // four bytes for two pixels: Y0, U, Y1, V
    NV12    // the Y plane, then one U, V pair for each block of 2 x 2 pixels
};

// The format of a device's pixel format code.
FrameFormat FrameFormatOf(std::uint32_t pixelFormat);

struct FrameBytes {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::int64_t rowStride = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The bytes a frame of that format, stride and size must hold; none for a layout the format
// cannot have: a size below 1, an odd width (YUY2, NV12) or height (NV12), a stride shorter
// than a row or longer than 2^31 - 1 bytes, an unsupported format.
std::optional<std::int64_t> FrameBytesNeeded(FrameFormat format, std::int64_t rowStride, std::int32_t width,
                                             std::int32_t height);

// Each fill resizes `image` to the frame and fills it; false, with the image untouched, when
// the layout is refused as above or the frame holds fewer bytes than it needs.
// Pixel k of a row takes bytes 3k, 3k + 1 and 3k + 2 as blue, green and red.
bool FillRGB24Frame(const FrameBytes& frame, RGB888Image& image);
// A group of four bytes gives the pixels 2k and 2k + 1 of a row: Y0 and Y1, both U and V.
bool FillYUY2Frame(const FrameBytes& frame, YUV888Image& image);
// Pixel (i, j): Y the byte j of row i of the Y plane; U, V the bytes 2 (j / 2) and 2 (j / 2) + 1
// of chroma row i / 2, the chroma rows following the Y plane.
bool FillNV12Frame(const FrameBytes& frame, YUV888Image& image);

// The same into RGB888 in one pass: every pixel as the YUV888 fill makes it and Convert then
// converts it.
bool FillYUY2Frame(const FrameBytes& frame, RGB888Image& image);
bool FillNV12Frame(const FrameBytes& frame, RGB888Image& image);

}  // namespace QZ_Korvcore_V3
