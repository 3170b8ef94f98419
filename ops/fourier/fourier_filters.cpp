/*
 * Filters an image by multiplying or dividing spectra pixel by pixel instead of sliding a kernel
 * over it. Each filter checks its inputs, transforms working copies forward, combines them,
 * transforms back and swaps quadrants. Forward transforms leave their spectra centred and the
 * reverse one undoes that, so two spectra always line up. Inside a parallel region a failed step
 * returns normally with its error pending, so Stopped() has to be asked before the caller's image
 * is written.
 */
#include "ops/fourier/fourier_filters.h"

#include <type_traits>

#include "base/error.h"
#include "core/image_operators.h"
#include "core/pixel_type_lists.h"
#include "ops/colour/color_channels.h"
#include "ops/fourier/complex_construction.h"
#include "ops/fourier/complex_ord_conversion.h"
#include "ops/fourier/fourier_transform.h"
#include "ops/geometry/quadrants.h"
#include "ops/ordinal/ord_image_conversion.h"
#include "ops/ordinal/pixel_extremes.h"

namespace QZ_Korvcore_V3 {

namespace {
// The image class of an ordinal pixel type, for the results on their way back.
template <class T>
using OrdClassOf = std::conditional_t<std::is_integral_v<T>, IntImage<T>, RealImage<T>>;

// The common start: false when a check failed (raised, or deferred inside a parallel region).
bool CommonChecks(const char* name, const Image& image, const Image& mask, const char* sizeMessage) {
    if (!image.IsInitialised()) {
        RaiseOrDefer(name, "image is not initialised");
        return false;
    }
    // This also catches an empty mask, because image is known to have pixels by now.
    if (!image.SameHeightWidth(mask)) {
        RaiseOrDefer(name, sizeMessage);
        return false;
    }
    return true;
}

// A step failed inside an enclosing parallel region: its error is pending, stop before writing.
bool Stopped() { return InParallelRegion() && DeferredErrorPending(); }

// Both spectra, forward, in double precision.
template <class T>
bool Spectra(const OrdImage<T>& image, const OrdImage<T>& mask, ComplexDoubleImage& a, ComplexDoubleImage& b) {
    ConvertOrdToComplexImage(image, a);
    ConvertOrdToComplexImage(mask, b);
    FastFourierT(a, TransformDirection::ForwardT);
    // Both images have the same size, so a side refused for a would be refused for b too; the
    // second transform is skipped.
    if (Stopped()) return false;
    FastFourierT(b, TransformDirection::ForwardT);
    return !Stopped();
}

// The spectrum back into the image: reverse transform, magnitude into the pixel type, swap.
template <class T>
void MagnitudeBack(ComplexDoubleImage& spectrum, OrdImage<T>& image) {
    // The spectrum is used up as working space. Taking the magnitude drops the sign: a filtered
    // value of -5 comes back as 5.
    FastFourierT(spectrum, TransformDirection::ReverseT);
    OrdClassOf<T> result;
    ConvertComplexToOrdImage(spectrum, result, ConvComplex::Magnitude);
    if (!Stopped()) SwapQuadrants(result, image);
}
}  // namespace

template <class T>
void ConvolutionFFT(OrdImage<T>& image, const OrdImage<T>& mask) {
    if (!CommonChecks("Convolution", image, mask, "image and mask should have same size")) return;
    ComplexDoubleImage a, b;
    if (!Spectra(image, mask, a, b)) return;
    // Multiplying spectra adds positions modulo N. With N = 8 and a mask of a single 1 at column
    // 4, a pixel at column 3 lands at 7, and the closing swap moves it by 4 again, back to 3. The
    // reverse transform alone divides by N in each pass, so the sums need no further scaling.
    a *= b;
    MagnitudeBack(a, image);
}

template <class P>
void ConvolutionFFT(ColorImage<P>& image, const ColorImage<P>& mask) {
    if (!CommonChecks("Convolution", image, mask, "image and mask should have same size")) return;
    Int16Image channels[3], maskChannels[3], result;
    Extract3Channels(image, channels[0], channels[1], channels[2]);
    Extract3Channels(mask, maskChannels[0], maskChannels[1], maskChannels[2]);
    ComplexFloatImage x, y;
    for (int c = 0; c < 3; ++c) {
        ConvertOrdToComplexImage(channels[c], x);
        ConvertOrdToComplexImage(maskChannels[c], y);
        FastFourierT(x, TransformDirection::ForwardT);
        // Only the local channel images have changed so far, so leaving in any round keeps the
        // caller's image intact.
        if (Stopped()) return;
        FastFourierT(y, TransformDirection::ForwardT);
        x *= y;
        FastFourierT(x, TransformDirection::ReverseT);
        ConvertComplexToOrdImage(x, result, ConvComplex::Magnitude);
        // The channel's input is no longer needed, so its image takes the filtered result for the
        // merge.
        SwapQuadrants(result, channels[c]);
    }
    // Merging waits for all three channels, so image never holds a mix of filtered and unfiltered
    // ones.
    if (!Stopped()) Merge3Channels(channels[0], channels[1], channels[2], image);
}

template <class C>
void ConvolutionFFT(ComplexImage<C>& image, const ComplexImage<C>& mask) {
    if (!CommonChecks("Convolution", image, mask, "image and mask should have same size")) return;
    // The transforms work in place, so they run on copies: mask is const, and image must survive a
    // failure.
    ComplexImage<C> x(image), y(mask);
    FastFourierT(x, TransformDirection::ForwardT);
    if (Stopped()) return;
    FastFourierT(y, TransformDirection::ForwardT);
    x *= y;
    FastFourierT(x, TransformDirection::ReverseT);
    if (!Stopped()) SwapQuadrants(x, image);
}

template <class T>
void Correlation(OrdImage<T>& image, const OrdImage<T>& mask) {
    if (!CommonChecks("Correlation", image, mask, "image and mask should have same size")) return;
    ComplexDoubleImage a, b;
    if (!Spectra(image, mask, a, b)) return;
    // The conjugate makes positions subtract instead of add. With N = 8, a point at column 5 and a
    // mask point at column 3 meet at 5 - 3 = 2, which the swap moves to 6. Equal positions give 0,
    // hence the peak at N/2.
    Conjugate(b);
    a *= b;
    FastFourierT(a, TransformDirection::ReverseT);
    DoubleImage magnitude;
    ConvertComplexToOrdImage(a, magnitude, ConvComplex::Magnitude);
    // Subtracted in double, before the cast: magnitudes from 100000 to 100200 become 0 to 200,
    // which even an 8-bit unsigned pixel can hold.
    magnitude -= MinPixelT(magnitude);
    OrdClassOf<T> result;
    OrdImageTConversion(magnitude, result);
    if (!Stopped()) SwapQuadrants(result, image);
}

template <class T>
void DeConvolution(OrdImage<T>& image, const OrdImage<T>& psf, double k) {
    if (!CommonChecks("DeConvolution", image, psf, "image and psf should have same size")) return;
    ComplexDoubleImage g, h, denominator;
    if (!Spectra(image, psf, g, h)) return;
    DoubleImage power;
    ConvertComplexToOrdImage(h, power, ConvComplex::Power);
    // A positive k limits the gain where H is small: for H = 0.1 and k = 0.01 the factor is 0.1 /
    // 0.02 = 5 instead of 10. With k = 0 this is plain division by H.
    power += k;
    ConvertOrdToComplexImage(power, denominator);
    Conjugate(h);
    g *= h;
    g /= denominator;
    // A zero denominator deferred by the division ends here, before the reverse transform is spent
    // on it.
    if (Stopped()) return;
    MagnitudeBack(g, image);
}

#define KORV_INSTANTIATE_ORD(T)                                          \
    template void ConvolutionFFT(OrdImage<T>&, const OrdImage<T>&);      \
    template void Correlation(OrdImage<T>&, const OrdImage<T>&);         \
    template void DeConvolution(OrdImage<T>&, const OrdImage<T>&, double);
#define KORV_INSTANTIATE_COLOR(P) template void ConvolutionFFT(ColorImage<P>&, const ColorImage<P>&);
#define KORV_INSTANTIATE_COMPLEX(C) template void ConvolutionFFT(ComplexImage<C>&, const ComplexImage<C>&);
// The three overloads share a name, so the image class in each instantiation selects the template,
// and each class has its own type list.
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE_ORD)
KORV_FOR_EACH_COLOR_TYPE(KORV_INSTANTIATE_COLOR)
KORV_FOR_EACH_COMPLEX_TYPE(KORV_INSTANTIATE_COMPLEX)
#undef KORV_INSTANTIATE_ORD
#undef KORV_INSTANTIATE_COLOR
#undef KORV_INSTANTIATE_COMPLEX

}  // namespace QZ_Korvcore_V3
