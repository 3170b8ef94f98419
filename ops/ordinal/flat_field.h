#pragma once
// Flat-field correction of column-wise offset and gain: corr = (raw - dark) / (bright - dark)
// with the reference levels of the pixel's column, in single precision (double for a
// DoubleImage raw, rounded to float at the end). A column where bright equals dark follows IEEE
// arithmetic (infinity or NaN); it is no error.

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// flatfield becomes 1 x width: the float mean of every column of image.
template <class T>
void FlatFieldLine(const OrdImage<T>& image, FloatImage& flatfield);

// dark and bright are one-row references as wide as raw; corr becomes raw's size.
template <class T>
void FlatFieldCorrectionLine(const OrdImage<T>& raw, const FloatImage& dark, const FloatImage& bright,
                             FloatImage& corr);

// The references are whole images of raw's type and width, reduced to their column means first.
template <class T>
void FlatFieldCorrectionLine2(const OrdImage<T>& raw, const OrdImage<T>& dark, const OrdImage<T>& bright,
                              FloatImage& corr);

}  // namespace QZ_Korvcore_V3
