#pragma once
// How sharp an image is: the power of its cosine-windowed spectrum outside a disk of low
// frequencies. The image must be square with a power-of-two side of at least 2.

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// The sum of the squared spectrum magnitudes outside the disk of radius highestFreqNr around the
// zero frequency. A disk that covers no pixel, or every pixel, leaves nothing out: the result is
// then 0, or the total power. The errors are those of the window and the transform.
template <class T>
double InFocusValue(const OrdImage<T>& image, int highestFreqNr);

}  // namespace QZ_Korvcore_V3
