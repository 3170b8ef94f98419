#pragma once
// In-place operations that map every pixel of an ordinal image from its own value.

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// |v|. The most negative value of a signed integer type has no positive counterpart and stays
// as it is; real pixels lose their sign bit (-0.0 becomes +0.0, NaN stays NaN).
template <class T>
void Abs(OrdImage<T>& image);

// A pixel below low becomes low, otherwise one above high becomes high; low and high are not
// compared, and a NaN bound sets no limit.
template <class T>
void ClipPixelValue(OrdImage<T>& image, T low, T high);

// Maps the image's [min, max] linearly onto [low, high] in double precision; integer results
// are truncated toward zero, so max may end one below high. An image of one value is unchanged.
template <class T>
void ContrastStretch(OrdImage<T>& image, T low, T high);

// v becomes pow((v - min) / (max - min), gamma) * (max - min) + min over the image's range,
// in double, stored as ContrastStretch stores. An image of one value is unchanged. Results
// outside an integer type (a negative or NaN gamma) follow the plain-cast rule.
template <class T>
void Gamma(OrdImage<T>& image, double gamma);

// v becomes min + max - v over the image's range; real pixels as max - (v - min).
template <class T>
void Invert(OrdImage<T>& image);

}  // namespace QZ_Korvcore_V3
