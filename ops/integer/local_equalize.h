#pragma once
// Contrast-limited local histogram equalisation, in place: the image is cut into nrRsX by nrRsY
// equal regions, each region's histogram (nrBins bins over the image's min..max) is clipped at
// a limit, its excess spread over the bins, and turned into a mapping onto min..max; every pixel
// then takes the bilinear blend of the mappings of the four regions whose centres surround it.

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// ByteImage and Int16Image. nrRsX and nrRsY run from 2 to 64 and divide the width and the
// height; nrBins 0 means 128; clipLimit exactly 1 changes nothing, at or below 0 clips at
// 16384 pixels a bin, otherwise at trunc(regionPixels * clipLimit / nrBins), at least 1. The
// counts are read as unsigned 32-bit numbers (a negative one is very large). The image's values
// must lie in 0..255 or 0..32767 with min below max. Errors under "LocalHistogramEqualize"
// leave the image unchanged.
template <class T>
void LocalHistogramEqualize(IntImage<T>& image, int nrRsX, int nrRsY, int nrBins, float clipLimit);

}  // namespace QZ_Korvcore_V3
