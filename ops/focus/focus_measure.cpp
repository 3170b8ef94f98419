/*
 * Measures sharpness as the spectral power left once a disk of low frequencies is zeroed. The
 * pixels are copied to doubles, windowed, transformed and turned into power, which is then masked
 * and summed. The input is only read.
 */
#include "ops/focus/focus_measure.h"

#include <complex>
#include <cstdint>

#include "core/pixel_type_lists.h"
#include "ops/borders_draw/shapes.h"
#include "ops/fourier/complex_ord_conversion.h"
#include "ops/fourier/fourier_transform.h"
#include "ops/ordinal/pixel_sums.h"
#include "ops/ordinal/point_operations.h"
#include "ops/ordinal/synthetic_shapes.h"

namespace QZ_Korvcore_V3 {

namespace {
// Pairs pixels by flat index over the count of image, so factor needs at least as many pixels.
void MultiplyBy(DoubleImage& image, const DoubleImage& factor) {
    double* p = image.GetFirstPixelPtr();
    const double* f = factor.GetFirstPixelPtr();
    for (std::int64_t i = 0; i < image.NrPixels(); ++i) p[i] *= f[i];
}
}  // namespace

template <class T>
double InFocusValue(const OrdImage<T>& image, int highestFreqNr) {
    // An image without pixels gives an empty window, which the window itself refuses.
    DoubleImage window(image.GetHeightWidth());
    CosineWindow(window, 1.0);

    DoubleImage data(image.GetHeightWidth());
    const T* from = image.GetFirstPixelPtr();
    double* to = data.GetFirstPixelPtr();
    for (std::int64_t i = 0; i < image.NrPixels(); ++i) to[i] = static_cast<double>(from[i]);
    // The transform treats the image as periodic; untapered, jumps between opposite edges would
    // add high-frequency power that passes for sharpness.
    MultiplyBy(data, window);

    ComplexDoubleImage spectrum;
    ConvertOrdToComplexImage(data, spectrum);
    FastFourierT(spectrum, TransformDirection::ForwardT);
    DoubleImage power;
    ConvertComplexToOrdImage(spectrum, power, ConvComplex::Power);

    // 1 outside the disk, 0 inside; a mask of one value stays as it is.
    DoubleImage mask(image.GetHeightWidth());
    // An 8 by 8 image gives (4, 4), which must be where the transform leaves the zero frequency,
    // or the mask removes the wrong ones.
    const XYCoord centre{image.GetWidth() / 2, image.GetHeight() / 2};
    DiskShape(mask, centre, static_cast<double>(highestFreqNr), 1.0, ZeroOrOriginal::ZeroImage);
    Invert(mask);
    MultiplyBy(power, mask);
    return SumFloatPixels(power);
}

// The template body is visible only here, so a pixel type outside the list fails to link.
#define KORV_INSTANTIATE(T) template double InFocusValue(const OrdImage<T>&, int);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
