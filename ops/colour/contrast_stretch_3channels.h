#pragma once
// Linear stretch of a colour image with one joint minimum and maximum over its three channels,
// so the three channels move by the same map and the hue of every pixel is kept.

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// In place. The joint range of the channels goes onto low..high; an image of one value stays
// as it is. The fourth byte of 8-bit pixels is left alone.
template <class P>
void ContrastStretch3Channels(ColorImage<P>& image, int low, int high);

}  // namespace QZ_Korvcore_V3
