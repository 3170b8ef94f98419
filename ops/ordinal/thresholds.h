#pragma once
// Binary thresholds of an ordinal image, in place: every pixel becomes 1 (selected) or 0, in the
// pixel type. Comparisons are those of the pixel type, so a NaN pixel is never selected.

#include "core/image_classes.h"
#include "ops/ordinal/ordinal_options.h"

namespace QZ_Korvcore_V3 {

// low <= high: 1 for low <= v <= high. high < low (or a NaN bound): 1 for v >= low or v <= high,
// so only the values strictly between high and low become 0; a NaN bound selects nothing.
template <class T>
void Threshold(OrdImage<T>& image, T low, T high);

// BrightObject: 1 for v >= threshold; DarkObject: 1 for v <= threshold.
template <class T>
void ThresholdSimple(OrdImage<T>& image, T threshold, ObjectBrightness brightness);

// ThresholdSimple against mask's pixel at each position. mask must have image's size.
template <class T>
void ThresholdLocal(OrdImage<T>& image, const OrdImage<T>& mask, ObjectBrightness brightness);

// Select the pixels equal to the largest value, the smallest value, or the smallest value other
// than 0 (the type's largest value, selecting nothing, when every pixel is 0); return that value.
template <class T>
T ThresholdOnHighest(OrdImage<T>& image);
template <class T>
T ThresholdOnLowest(OrdImage<T>& image);
template <class T>
T ThresholdOnLowestButZero(OrdImage<T>& image);

}  // namespace QZ_Korvcore_V3
