#pragma once
// The sum and the sample standard deviation of the pixel values of an ordinal image, both in
// double whatever the pixel type; the same result at every thread count.

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

template <class T>
double SumFloatPixels(const OrdImage<T>& image);

// sqrt((S2 - S1 * S1 / N) / (N - 1)) over the sum S1 and the sum of squares S2 of the N pixels;
// 0 for fewer than two pixels. Not clamped: a rounding below zero gives NaN.
template <class T>
double StandardDeviation(const OrdImage<T>& image);

}  // namespace QZ_Korvcore_V3
