#pragma once
// Normalised chromaticity of RGB images.

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// In place: each channel becomes channel / (R + G + B), stretched per channel from its own
// minimum and maximum onto 0..255 and truncated to a byte. Fails, leaving the image unchanged,
// when a pixel's channels sum to 0. The fourth byte of an RGB888 pixel keeps its value.
void NormaliseRGB(ColorImage<RGB888Pixel>& image);
void NormaliseRGB(ColorImage<RGB161616Pixel>& image);

}  // namespace QZ_Korvcore_V3
