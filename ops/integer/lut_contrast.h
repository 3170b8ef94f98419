#pragma once
// Grey-value transformations of integer images, in place, through one look-up table over the
// image's value range [min, max]. Entries are computed in double precision, truncated toward
// zero to 32 bits and stored in the pixel type by their low bits. An image of one value is
// left unchanged.

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// v -> ((v - min) * s + 0.5) + low with s = (high - low) / (max - min): a linear ramp rounded
// half up (for non-negative entries). low above high gives a falling ramp. Errors are reported
// under the name "ContrastStretch".
template <class T>
void ContrastStretchLUT(IntImage<T>& image, T low, T high);

// v -> ((v - min) / (max - min))^gamma * (max - min) + min + 0.5, truncated. gamma is not
// checked: with a negative one the entry of min is infinite and stores the low bits of the
// smallest 32-bit integer. Errors are reported under the name "Gamma".
template <class T>
void GammaLUT(IntImage<T>& image, double gamma);

// v -> s * C(v) + min, truncated, with s = (max - min) / N, C(v) the number of pixels of value
// at most v and N the pixel count. Ranges the histogram refuses are refused likewise. Errors
// are reported under the name "HistogramEqualize".
template <class T>
void HistogramEqualize(IntImage<T>& image);

// v -> min + max - v: the value range mirrored onto itself. Errors under the name "Invert".
template <class T>
void InvertLUT(IntImage<T>& image);

}  // namespace QZ_Korvcore_V3
