#pragma once
// Complex images built from two ordinal images, and the conjugate of a complex image.

#include <complex>

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// dest takes the magnitude's size; pixel = (cos p * m, sin p * m) with m and the phase p (radians)
// converted to dest's element type and the sine and cosine taken in that type. Sources of
// different sizes are refused before dest is touched.
template <class S, class C>
void ComplexImageFromPolar(const OrdImage<S>& magnitude, const OrdImage<S>& phase, ComplexImage<C>& dest);

// dest takes the real part's size; pixel = (real, imaginary) in dest's element type.
template <class S, class C>
void ComplexImageFromRectangular(const OrdImage<S>& real, const OrdImage<S>& imaginary, ComplexImage<C>& dest);

// Every imaginary part changes sign (a zero one becomes -0).
template <class C>
void Conjugate(ComplexImage<C>& image);

}  // namespace QZ_Korvcore_V3
