#pragma once
// Read-only measurements of one ordinal image, each giving a single value.

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// The mean pixel value: the double sum over the pixel count, truncated toward zero for the
// integer types, rounded to float for FloatImage. The same at every thread count.
template <class T>
T AveragePixelT(const OrdImage<T>& image);

// The number of pixels v with low <= v <= high; 0 when low > high or a bound is NaN.
template <class T>
int CountPixelTs(const OrdImage<T>& image, T low, T high);

// The number of distinct values within [low, high] that occur; real values count by their
// integer part (cut toward zero). "low > high" when high is below low.
template <class T>
int CountLabels(const OrdImage<T>& image, T low, T high);

// The smallest non-zero pixel value; the type's largest value when every pixel is zero.
template <class T>
T LowestButZeroPixel(const OrdImage<T>& image);

// The largest pixel value; NaN pixels are passed over.
template <class T>
T MaxPixel(const OrdImage<T>& image);

// The highest label of a labelled image: MaxPixel.
template <class T>
T MaxLabel(const OrdImage<T>& image);

}  // namespace QZ_Korvcore_V3
