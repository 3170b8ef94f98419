#pragma once
// Thresholds that decide from more than a pixel's own value: hysteresis (weak regions that hold
// a strong pixel) and the iso-data threshold taken from the image's histogram.

#include <cstdint>

#include "core/image_classes.h"
#include "ops/ordinal/ordinal_options.h"

namespace QZ_Korvcore_V3 {

// low <= high: pixels >= low are weak, >= high strong. high < low: pixels <= low are weak,
// <= high strong. Every weak region (8- or 4-neighbourhood by connected; NotConnected counts as
// 4) that holds a strong pixel becomes 1, every other pixel 0.
template <class T>
void ThresholdHysteresis(IntImage<T>& image, T low, T high, Connected connected);

// t = the histogram's iso-data value; BrightObject marks v >= t, DarkObject v <= t. Returns t.
template <class T>
std::int32_t ThresholdIsoData(IntImage<T>& image, ObjectBrightness brightness);

// t from the histogram of the pixels whose mask pixel is 1; the whole image is then marked
// between t and the masked histogram's max (BrightObject) or between its min and t
// (DarkObject), both closed.
template <class T>
std::int32_t ThresholdIsoData(IntImage<T>& image, const IntImage<T>& mask, ObjectBrightness brightness);

}  // namespace QZ_Korvcore_V3
