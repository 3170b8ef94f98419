#pragma once
// PNG files for ByteImage, Int16Image, RGB888Image and RGB161616Image. Errors are library
// errors under "ReadPNG" and "WritePNG".

#include <string>

#include "core/image.h"

namespace QZ_Korvcore_V3 {

// Reads a PNG file into a new image owned by the caller; its type follows the file's colour
// type and bit depth (grey 8/16, grey+alpha 8/16, RGB 8/16, RGBA 8/16).
Image* ReadPNG(const std::string& fileName);

// Writes a ByteImage, Int16Image, RGB888Image or RGB161616Image as a PNG file.
void WritePNG(const Image& image, const std::string& fileName);

}  // namespace QZ_Korvcore_V3
