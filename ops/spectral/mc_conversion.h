#pragma once
// Conversion of a multi-channel image into an image of another kind, chosen by the class of
// the destination: today a three-band image into an RGB888Image or RGB161616Image.

#include "core/image.h"

namespace QZ_Korvcore_V3 {

// src is one of the six ordinal classes with at least two bands; dest ends with src's logical
// size (height, width / NrChans). The band and destination checks are MCConvertToCol's.
void MCConvertFrom(const Image& src, Image& dest);

}  // namespace QZ_Korvcore_V3
