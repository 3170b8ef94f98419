#pragma once
// Filtering a square image whose side is a power of two with a second image of the same size,
// through the frequency domain. The kernel in the second image is centred at row N/2, column N/2
// (0 where it does not reach); the closing quadrant swap puts the result in place. The image is
// written only by the last step, so every failure leaves it as it was.

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// Cyclic convolution. Ordinal images: double-precision spectra, the magnitude cast back into the
// pixel type. Colour images: each channel with the mask's same channel, single precision, through
// 16-bit channel images. Complex images: in their own precision, the complex result kept.
// Errors under "Convolution": "image is not initialised", "image and mask should have same size";
// the transform's size rules under "FastFourierT".
template <class T>
void ConvolutionFFT(OrdImage<T>& image, const OrdImage<T>& mask);
template <class P>
void ConvolutionFFT(ColorImage<P>& image, const ColorImage<P>& mask);
template <class C>
void ConvolutionFFT(ComplexImage<C>& image, const ComplexImage<C>& mask);

// Cyclic cross-correlation: its magnitude less the smallest magnitude, cast into the pixel type.
// An image correlated with itself peaks at row N/2, column N/2.
template <class T>
void Correlation(OrdImage<T>& image, const OrdImage<T>& mask);

// Wiener-type deconvolution: spectrum G conj(H) / (|H|^2 + k), its magnitude cast back. A zero
// denominator fails with "[NumImage::operator /=] divide by zero error".
template <class T>
void DeConvolution(OrdImage<T>& image, const OrdImage<T>& psf, double k);

}  // namespace QZ_Korvcore_V3
