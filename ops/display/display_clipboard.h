#pragma once
// Display bitmaps on the clipboard. The server has no desktop clipboard: the clipboard is kept
// in memory and holds the last device-independent bitmap put on it (a BITMAPINFOHEADER, the
// palette of an 8-bit bitmap, then the rows bottom-up, each padded to a multiple of 4 bytes).
// Failures are reported as one line on standard error and never raised.

#include <cstdint>
#include <span>
#include <vector>

#include "core/display_lut.h"
#include "core/pixels.h"

namespace QZ_Korvcore_V3 {

namespace DisplayPic {
// The 256 palette entries (blue, green, red, 0) of an 8-bit display bitmap: a grey ramp, the
// binary palette (0 white, the rest black) or the label palette (0 white, then red, green and
// blue in turn). A LUT value outside the enum is reported and leaves the palette as it was.
void SetBmiColors(DisplayLUT lut, std::span<std::uint8_t, 1024> palette);
}  // namespace DisplayPic

// An 8-bit bitmap with the LUT's palette from height x width pixels, row by row from the top.
void ByteImageToClipboard(DisplayLUT lut, std::int32_t height, std::int32_t width, const unsigned char* pixels);

// A 24-bit bitmap from height x width pixels, row by row from the top.
void RGB888ImageToClipboard(std::int32_t height, std::int32_t width, const RGB888Pixel* pixels);

// The bitmap last put on the clipboard; empty when there is none.
std::vector<std::uint8_t> ClipboardBitmap();

}  // namespace QZ_Korvcore_V3
