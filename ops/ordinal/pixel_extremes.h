#pragma once
// The smallest pixel value and the lowest label (smallest positive value) of an ordinal image.
// NaN pixels change nothing; with no pixel that qualifies, a smallest value is the type's
// largest value and a largest value the type's lowest. The results do not depend on the
// thread count.

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

template <class T>
T MinPixelT(const OrdImage<T>& image);

// The smallest pixel value above 0.
template <class T>
T MinLabel(const OrdImage<T>& image);

// min: the smallest pixel value above 0; max: the largest pixel value. Both are written with
// their start values before anything is checked.
template <class T>
void MinMaxLabel(const OrdImage<T>& image, T& min, T& max);

}  // namespace QZ_Korvcore_V3
