/*
 * Checks convolution, correlation and deconvolution through the fast Fourier transform, mostly
 * with cases that can be worked out by hand. Each operation writes its result over its first image
 * and takes a second one of the same size, whose origin is the centre pixel (N/2, N/2); Kernel
 * places its weights around that point. A convolution stored in real pixels goes through the
 * magnitude and loses its sign, while complex images keep both parts. Sides have to be equal and a
 * power of two above 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>

#include "ops/fourier/fourier_filters.h"
#include "tests/support/error_text.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

namespace {

// A square test scene: a bright off-centre block on a gradient.
template <class Img>
Img Scene(std::int32_t n) {
    // The largest possible value is 16 + 60 = 76, so the scene fits even signed 8-bit pixels
    // without wrapping.
    Img img(n, n);
    for (std::int32_t y = 0; y < n; ++y)
        for (std::int32_t x = 0; x < n; ++x)
            img.PixelAt(x, y) = static_cast<typename Img::PixelType>((x + 2 * y) % 17 + (x > 3 && x < 7 && y > 1 && y < 5 ? 60 : 0));
    return img;
}

// A kernel image: values around the centre (N/2, N/2), 0 elsewhere.
template <class Img>
Img Kernel(std::int32_t n, std::initializer_list<std::initializer_list<double>> rows) {
    Img k(n, n);
    const std::int32_t h = static_cast<std::int32_t>(rows.size()), w = static_cast<std::int32_t>(rows.begin()->size());
    // An odd-sized kernel has its middle weight on the centre: with n = 32 and three rows, y
    // starts at 16 - 1 = 15 and the middle row lands on 16. The width is taken from the first row,
    // so rows should be equally long.
    std::int32_t y = n / 2 - h / 2;
    for (const auto& row : rows) {
        std::int32_t x = n / 2 - w / 2;
        for (double v : row) k.PixelAt(x++, y) = static_cast<typename Img::PixelType>(v);
        ++y;
    }
    return k;
}

template <class T>
class OrdFilters : public ::testing::Test {};
using OrdClasses = korv_test::OrdinalImageClasses;
TYPED_TEST_SUITE(OrdFilters, OrdClasses);

}  // namespace

// A unit kernel at the centre gives the image back (up to the truncation of values a hair below
// an integer, which a 1 at the centre does not produce here).
TYPED_TEST(OrdFilters, UnitKernelReproducesTheImage) {
    const TypeParam original = Scene<TypeParam>(16);
    TypeParam img(original);
    const TypeParam unit = Kernel<TypeParam>(16, {{1}});
    ConvolutionFFT(img, unit);
    for (std::int64_t i = 0; i < img.NrPixels(); ++i)
        EXPECT_NEAR(static_cast<double>(img.GetFirstPixelPtr()[i]), static_cast<double>(original.GetFirstPixelPtr()[i]), 1)
            << i;
    img = original;
    // k = 0 is possible here because the transform of a single 1 has magnitude 1 at every
    // frequency, so nothing is divided by zero.
    DeConvolution(img, unit, 0.0);
    for (std::int64_t i = 0; i < img.NrPixels(); ++i)
        EXPECT_NEAR(static_cast<double>(img.GetFirstPixelPtr()[i]), static_cast<double>(original.GetFirstPixelPtr()[i]), 1);
}

TYPED_TEST(OrdFilters, CorrelationWithItselfPeaksAtTheCentre) {
    TypeParam img = Scene<TypeParam>(16);
    // The mask has to be a copy, as the result overwrites img.
    const TypeParam mask(img);
    Correlation(img, mask);
    const auto* p = img.GetFirstPixelPtr();
    // Zero shift lies at the centre, (8, 8) for a side of 16.
    const auto peak = img.PixelAt(8, 8);
    // Floating-point results are expected to have 0 as their minimum, although the raw correlation
    // of this scene is positive at every shift. Integer pixels are only checked for a centre other
    // than 0, because wrapping large values need not keep their order.
    if constexpr (std::is_floating_point_v<typename TypeParam::PixelType>) {
        EXPECT_EQ(*std::max_element(p, p + img.NrPixels()), peak);
        EXPECT_EQ(*std::min_element(p, p + img.NrPixels()), 0);
    }
    EXPECT_NE(peak, 0);
}

TYPED_TEST(OrdFilters, Refusals) {
    TypeParam img = Scene<TypeParam>(16), other(8, 8), empty;
    const TypeParam original(img);
    // The first image is checked for being empty before the sizes are compared; an empty mask is
    // reported as a size mismatch instead.
    EXPECT_EQ(ErrorOf([&] { ConvolutionFFT(empty, img); }), "[Convolution] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { ConvolutionFFT(img, other); }), "[Convolution] image and mask should have same size");
    EXPECT_EQ(ErrorOf([&] { Correlation(img, empty); }), "[Correlation] image and mask should have same size");
    EXPECT_EQ(ErrorOf([&] { DeConvolution(img, other, 1.0); }), "[DeConvolution] image and psf should have same size");
    // These pass the size comparison with their own copies and are refused by the transform: 100
    // is no power of two, 128 and 256 are but differ, and 1 is refused although it is 2^0.
    TypeParam hundred(100, 100), wide(128, 256), one(1, 1);
    EXPECT_EQ(ErrorOf([&] { ConvolutionFFT(hundred, TypeParam(hundred)); }),
              "[FastFourierT] height and width should be power of two");
    EXPECT_EQ(ErrorOf([&] { Correlation(wide, TypeParam(wide)); }), "[FastFourierT] height != width");
    EXPECT_EQ(ErrorOf([&] { DeConvolution(one, TypeParam(one), 0.0); }),
              "[FastFourierT] height and width should be power of two");
    // An all-zero psf with k = 0 divides by zero; the image stays as it was.
    EXPECT_EQ(ErrorOf([&] { DeConvolution(img, TypeParam(16, 16), 0.0); }),
              "[NumImage::operator /=] divide by zero error");
    // Covers the four refused calls above that had img as their first argument, not just the last.
    EXPECT_TRUE(img == original);
}

TEST(ConvolutionFFT, MagnitudeAndWrapAround) {
    Int8Image neg(4, 4);
    neg.PixelAt(1, 2) = -7;
    ConvolutionFFT(neg, Kernel<Int8Image>(4, {{1}}));
    EXPECT_EQ(neg.PixelAt(1, 2), 7);  // the sign is lost through the magnitude
    ByteImage b(4, 4);
    b.PixelAt(0, 0) = 100;
    ConvolutionFFT(b, Kernel<ByteImage>(4, {{3}}));
    EXPECT_EQ(b.PixelAt(0, 0), 44);  // 300 keeps its low 8 bits
}

// A box blur followed by the deconvolution with the same psf and a small k restores the image.
TEST(DeConvolution, RestoresAKnownBlur) {
    const std::int32_t n = 32;
    const DoubleImage original = Scene<DoubleImage>(n);
    // The weights add up to 1, so the blur keeps the overall brightness. The transform of this psf
    // never drops below 0.2 (0.4 - 0.4 + 0.2 at the highest frequency), so dividing by it recovers
    // every frequency.
    const DoubleImage psf = Kernel<DoubleImage>(n, {{0.05, 0.1, 0.05}, {0.1, 0.4, 0.1}, {0.05, 0.1, 0.05}});
    DoubleImage img(original);
    ConvolutionFFT(img, psf);
    double blurDiff = 0;
    for (std::int64_t i = 0; i < img.NrPixels(); ++i)
        blurDiff = std::max(blurDiff, std::abs(img.GetFirstPixelPtr()[i] - original.GetFirstPixelPtr()[i]));
    // Makes sure the blur changed the image; otherwise the restoring step would prove nothing.
    EXPECT_GT(blurDiff, 10);
    DeConvolution(img, psf, 1e-9);
    for (std::int64_t i = 0; i < img.NrPixels(); ++i)
        EXPECT_NEAR(img.GetFirstPixelPtr()[i], original.GetFirstPixelPtr()[i], 1e-3) << i;
}

TEST(ConvolutionFFT, ComplexKeepsSignsAndColourWorksPerChannel) {
    ComplexDoubleImage z(4, 4);
    z.PixelAt(1, 1) = {-3, 2};
    ComplexDoubleImage k(4, 4);
    k.PixelAt(2, 2) = {0, 1};  // multiply by i
    ConvolutionFFT(z, k);
    // (-3 + 2i) * i = -3i - 2, so the real part becomes -2 and the imaginary part -3.
    EXPECT_NEAR(z.PixelAt(1, 1).real(), -2, 1e-12);
    EXPECT_NEAR(z.PixelAt(1, 1).imag(), -3, 1e-12);

    RGB888Image rgb(4, 4), unit(4, 4);
    rgb.PixelAt(3, 0) = RGB888Pixel(10, 20, 30);
    unit.PixelAt(2, 2) = RGB888Pixel(1, 2, 0);
    ConvolutionFFT(rgb, unit);
    const RGB888Pixel got = rgb.PixelAt(3, 0);
    // The weights 1, 2 and 0 act on their own channels: 10 * 1, 20 * 2 and 30 * 0.
    EXPECT_EQ(got, RGB888Pixel(10, 40, 0));
}
