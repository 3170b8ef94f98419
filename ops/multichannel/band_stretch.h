#pragma once
// The stretch of every band of a multi-channel image by its own extremes, in two passes over
// the interleaved values (the extremes of all bands, then the map of all bands) rather than a
// copy, two passes and a copy back per band. The values equal those of the ordinal stretch of
// each band's image.

#include <vector>

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// Band b of image (the values k x bands + b of the first height x (width / bands) logical pixels,
// read in storage order) goes onto low[b]..high[b]; a band of one value stays as it is. low and
// high hold one value per band; image has pixels and at least one logical pixel per row.
template <class T>
void StretchEachBand(OrdImage<T>& image, const std::vector<T>& low, const std::vector<T>& high);

}  // namespace QZ_Korvcore_V3
