#pragma once
// Putting an image on the clipboard as it is shown: colour images as a 24-bit bitmap of their
// RGB form, every other image as its 8-bit display image with the LUT's palette.

#include "core/display_lut.h"
#include "core/image.h"

namespace QZ_Korvcore_V3 {

void DisplayImage(const Image& image, DisplayLUT lut);

}  // namespace QZ_Korvcore_V3
