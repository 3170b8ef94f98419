#pragma once
// The smallest and the largest pixel value of an ordinal image.

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// NaN pixels change nothing; with no pixel to compare, min is the type's largest value and
// max its lowest.
template <class T>
void MinMaxPixel(const OrdImage<T>& image, T& min, T& max);

}  // namespace QZ_Korvcore_V3
