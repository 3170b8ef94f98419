#pragma once
// Writing one band of a multi-channel image (NrChans bands interleaved along each row).

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// Band chanId of image takes the values of chan, one per logical pixel in storage order; a
// smaller chan writes the first pixels only, a larger one is cut at the image's last pixel.
// Size and NrChans of image do not change.
template <class T>
void MCSetChan(OrdImage<T>& image, const OrdImage<T>& chan, int chanId);

}  // namespace QZ_Korvcore_V3
