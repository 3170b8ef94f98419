#pragma once
// Conversion of an image of any of the fourteen pixel types into the pixel type of a
// destination image, by a route of primitive conversions through temporary images.

#include "core/image.h"

namespace QZ_Korvcore_V3 {

// dest takes src's height and width and every pixel converted into dest's type. Plain casts
// between ordinal types (floating values truncated, integers cut to their low bits); colour to
// grey by (30 R + 59 G + 11 B + 50) / 100; complex to ordinal by the magnitude, to colour by the
// power as a byte. Converting an image into itself changes nothing.
void Convert(const Image& src, Image& dest);

}  // namespace QZ_Korvcore_V3
