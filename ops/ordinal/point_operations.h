#pragma once
// In-place operations that map every pixel of an ordinal image from its own value.

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// A pixel below low becomes low, otherwise one above high becomes high; low and high are not
// compared, and a NaN bound sets no limit.
template <class T>
void ClipPixelValue(OrdImage<T>& image, T low, T high);

// Maps the image's [min, max] linearly onto [low, high] in double precision; integer results
// are truncated toward zero, so max may end one below high. An image of one value is unchanged.
template <class T>
void ContrastStretch(OrdImage<T>& image, T low, T high);

}  // namespace QZ_Korvcore_V3
