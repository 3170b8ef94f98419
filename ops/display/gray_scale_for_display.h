#pragma once
// Turning an ordinal, real or complex image into the 8-bit grey image that is shown for it,
// as its display look-up table says.

#include "core/display_lut.h"
#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// dest takes src's height and width. Integer images are stretched, clamped, folded or taken as
// they are; Int8 images are shifted by 128 first, except with Binary and Labelled; real images
// go through DoubleImageForDisplay, complex ones as their power. A LUT value outside the enum
// is treated as Default. Colour images raise "[GrayScaleForDisplay] unsupported image type".
void GrayScaleForDisplay(const Image& src, DisplayLUT lut, ByteImage& dest);

// dest takes src's height and width. FloatLog: log10 of the values from max(min, 2^-23) up,
// spread over 0..255, values at or below 2^-23 shown as 0, everything 0 when min < 0. Every
// other LUT: (v - min) / ((max - min) / 255), with a step of 1 where that step is at most
// 10 * 2^-23. An image of one value is 127 throughout. Results keep their low 8 bits.
void DoubleImageForDisplay(const DoubleImage& src, DisplayLUT lut, ByteImage& dest);

}  // namespace QZ_Korvcore_V3
