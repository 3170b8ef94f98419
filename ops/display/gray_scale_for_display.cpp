#include "ops/display/gray_scale_for_display.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "base/numeric_cast.h"
#include "core/image_dispatch.h"
#include "core/image_operators.h"
#include "ops/borders_draw/fill_and_count.h"
#include "ops/convert/convert.h"
#include "ops/fourier/complex_ord_conversion.h"
#include "ops/integer/lut_contrast.h"
#include "ops/ordinal/min_max_pixel.h"
#include "ops/ordinal/ord_image_conversion.h"
#include "ops/ordinal/point_operations.h"

namespace QZ_Korvcore_V3 {

namespace {

constexpr unsigned char kBlack = 0;
constexpr unsigned char kMidGrey = 127;
constexpr unsigned char kWhite = 255;
// The smallest value FloatLog takes the logarithm of: 2^-23, the float epsilon.
constexpr double kLogFloor = 1.1920928955078125e-7;
// Steps up to ten float epsilons count as no range at all and are replaced by 1.
constexpr double kSmallestStep = 1.1920928955078125e-6;

// Labels above 255 fold into 1..255, so label 256 shows like label 2.
template <class T>
void FoldLabels(IntImage<T>& image) {
    T* pixels = image.GetFirstPixelPtr();
    for (std::int64_t i = 0; i < image.NrPixels(); ++i)
        if (pixels[i] > 255) pixels[i] = static_cast<T>(pixels[i] % 255 + 1);
}

// Int16 and Int32 images: a copy brought into 0..255 as the LUT says, then cast to bytes.
template <class T>
void WideIntForDisplay(const IntImage<T>& src, DisplayLUT lut, ByteImage& dest) {
    IntImage<T> copy(src);
    switch (lut) {
        case DisplayLUT::Clip: ClipPixelValue(copy, T{0}, T{255}); break;
        case DisplayLUT::Binary: break;
        case DisplayLUT::Labelled: FoldLabels(copy); break;
        default: ContrastStretch(copy, T{0}, T{255}); break;
    }
    OrdImageTConversion(copy, dest);
}

// Int8 images show -128..127 as 0..255; binary and label images keep their values' low bits.
void Int8ForDisplay(const Int8Image& src, DisplayLUT lut, ByteImage& dest) {
    if (lut == DisplayLUT::Binary || lut == DisplayLUT::Labelled) return OrdImageTConversion(src, dest);
    Int16Image shifted;
    OrdImageTConversion(src, shifted);
    shifted += short{128};
    OrdImageTConversion(shifted, dest);
    if (lut == DisplayLUT::Stretch) ContrastStretchLUT(dest, kBlack, kWhite);
}

void ByteForDisplay(const ByteImage& src, DisplayLUT lut, ByteImage& dest) {
    dest = src;  // size, pixels and connectivity
    if (lut == DisplayLUT::Stretch) ContrastStretchLUT(dest, kBlack, kWhite);
}

}  // namespace

void GrayScaleForDisplay(const Image& src, DisplayLUT lut, ByteImage& dest) {
    static constexpr const char* kName = "GrayScaleForDisplay";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    DispatchImage(AllImages{}, src, kName, [&](const auto& img) {
        using Img = std::remove_cvref_t<decltype(img)>;
        if constexpr (std::is_same_v<Img, ByteImage>) {
            ByteForDisplay(img, lut, dest);
        } else if constexpr (std::is_same_v<Img, Int8Image>) {
            Int8ForDisplay(img, lut, dest);
        } else if constexpr (std::is_same_v<Img, Int16Image> || std::is_same_v<Img, Int32Image>) {
            WideIntForDisplay(img, lut, dest);
        } else if constexpr (std::is_same_v<Img, DoubleImage>) {
            DoubleImageForDisplay(img, lut, dest);
        } else if constexpr (std::is_same_v<Img, FloatImage>) {
            DoubleImage values;
            Convert(img, values);
            DoubleImageForDisplay(values, lut, dest);
        } else if constexpr (ImageListHas<ComplexImages, Img>::value) {
            DoubleImage power;
            ConvertComplexToOrdImage(img, power, ConvComplex::Power);
            DoubleImageForDisplay(power, lut, dest);
        } else {
            RaiseOrDefer(Error("[GrayScaleForDisplay] unsupported image type"));
        }
    });
}

void DoubleImageForDisplay(const DoubleImage& src, DisplayLUT lut, ByteImage& dest) {
    static constexpr const char* kName = "DoubleImageForDisplay";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    double min, max;
    MinMaxPixel(src, min, max);
    // Sized here so a destination of another size is never written past its end.
    dest.Resize(src.GetHeightWidth());
    if (!dest.IsInitialised()) return;  // allocation failure deferred inside a parallel region

    const double* from = src.GetFirstPixelPtr();
    unsigned char* to = dest.GetFirstPixelPtr();
    const std::int64_t n = src.NrPixels();
    if (lut == DisplayLUT::FloatLog) {
        if (min < 0.0) return SetAllPixels(dest, kBlack);
        if (min == max) return SetAllPixels(dest, kMidGrey);
        if (min < kLogFloor) min = kLogFloor;
        const double a = std::log10(min);
        const double scale = 255.0 / (std::log10(max) - a);
        for (std::int64_t i = 0; i < n; ++i)
            to[i] = from[i] > kLogFloor ? CastToInt<unsigned char>((std::log10(from[i]) - a) * scale) : kBlack;
        return;
    }
    if (min == max) return SetAllPixels(dest, kMidGrey);
    double step = (max - min) / 255.0;
    if (std::fabs(step) <= kSmallestStep) step = 1.0;
    for (std::int64_t i = 0; i < n; ++i) to[i] = CastToInt<unsigned char>((from[i] - min) / step);
}

}  // namespace QZ_Korvcore_V3
