#pragma once
// Windows BMP files for RGB888Image. Failures are reported by a false result (the reader also
// writes a line on standard output); nothing is thrown.

#include <string>

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// Reads an uncompressed 24- or 32-bit bitmap (bottom-up, or top-down when the height is
// negative), resizing `image` to its size. On false `image` is left as it was.
bool ReadRGB888FromBitmap(RGB888Image& image, const std::string& fileName);

// Writes a bottom-up 32-bit bitmap; each pixel's bytes go out unchanged (B, G, R, fourth byte).
bool WriteRGB888ToBitmap(const RGB888Image& image, const std::string& fileName);

}  // namespace QZ_Korvcore_V3
