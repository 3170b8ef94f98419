#pragma once
// Counting the pixel values of an integer image.

#include "core/image_classes.h"
#include "ops/integer/histogram.h"

namespace QZ_Korvcore_V3 {

// The histogram over the image's own minimum to maximum, in the requested form. A value range
// of more than 2^27 values is refused rather than allocated.
template <class T>
Histogram CalcHistogram(const IntImage<T>& image, HistogramType type);

// Only pixels whose mask pixel is exactly 1 count; the range is trimmed to the first and last
// value that occurs, or is one empty bin at the image's maximum when nothing is selected.
// Errors are reported as "CalcHistogram".
template <class T>
Histogram CalcHistogram(const IntImage<T>& image, const IntImage<T>& mask, HistogramType type);

// The masked form by its own name.
template <class T>
Histogram CalcHistogramROI(const IntImage<T>& image, const IntImage<T>& mask, HistogramType type) {
    return CalcHistogram(image, mask, type);
}

// Clears counts[0 .. hisSize - 1] and counts each pixel at the index of its value. Pixels
// whose value lies outside 0 .. hisSize - 1 are not counted.
template <class T>
void CalcHistogram0(const IntImage<T>& image, int hisSize, int* counts);

}  // namespace QZ_Korvcore_V3
