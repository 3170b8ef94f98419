#pragma once
// Point operations that decide a pixel's new value from its old value alone: a band threshold
// over a declared value range, and the marking or setting of a set of selected values.

#include <set>

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// 1 where low <= v <= high, else 0; with high < low the band wraps: 1 where v <= high or
// v >= low. low and high must lie in the declared range min..max; a pixel outside that range
// becomes 0.
template <class T>
void ThresholdFast(IntImage<T>& image, T low, T high, T min, T max);

// 1 where the pixel value is one of the selected values, else 0.
template <class T>
void ThresholdMulti(IntImage<T>& image, const std::set<T>& selected);

// Every pixel whose (old) value is one of the selected values becomes value; the rest stay.
template <class T>
void SetMultiToValueLUT(IntImage<T>& image, const std::set<T>& selected, T value);

}  // namespace QZ_Korvcore_V3
