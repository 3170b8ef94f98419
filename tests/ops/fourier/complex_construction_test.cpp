/*
 * Checks building complex images from two real ones, as magnitude and phase or as real and
 * imaginary part, and conjugating a complex image in place. A builder gives its result the shape
 * of the sources, computes in the precision of the result, and refuses sources of different shapes
 * before it touches the result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>

#include "ops/fourier/complex_construction.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

TEST(ComplexImageFromPolar, ConvertsInTheResultPrecision) {
    Int8Image mag(1, 2), phase(1, 2);
    mag.PixelAt(0, 0) = 2;
    mag.PixelAt(1, 0) = 1;
    // The first phase is never set: the expected (2, 0) counts on a new image being filled with
    // zeros.
    phase.PixelAt(1, 0) = 3;
    ComplexDoubleImage d(5, 5);
    ComplexImageFromPolar(mag, phase, d);
    EXPECT_TRUE(d.SameHeightWidth(1, 2));
    EXPECT_EQ(d.PixelAt(0, 0), std::complex<double>(2, 0));
    EXPECT_EQ(d.PixelAt(1, 0), std::complex<double>(std::cos(3.0), std::sin(3.0)));
    ComplexFloatImage f;
    ComplexImageFromPolar(mag, phase, f);
    EXPECT_EQ(f.PixelAt(1, 0), std::complex<float>(std::cos(3.0f), std::sin(3.0f)));
}

TEST(ComplexImageFromRectangular, Int32RoundsOnlyIntoFloat) {
    Int32Image re(1, 1), im(1, 1);
    // 16777217 is 2^24 + 1, which lies halfway between two floats and rounds to the even one,
    // 16777216; a double holds it exactly.
    re.PixelAt(0, 0) = 16777217;
    im.PixelAt(0, 0) = -5;
    ComplexFloatImage f;
    ComplexDoubleImage d;
    ComplexImageFromRectangular(re, im, f);
    ComplexImageFromRectangular(re, im, d);
    EXPECT_EQ(f.PixelAt(0, 0), std::complex<float>(16777216.0f, -5));
    EXPECT_EQ(d.PixelAt(0, 0), std::complex<double>(16777217.0, -5));
}

TEST(ComplexConstruction, DifferentShapesLeaveTheResult) {
    // Both hold 24 pixels, so comparing pixel counts alone would let them through.
    FloatImage a(4, 6), b(6, 4);
    ComplexFloatImage dest(1, 1);
    dest.PixelAt(0, 0) = {7, 8};
    EXPECT_EQ(ErrorOf([&] { ComplexImageFromPolar(a, b, dest); }),
              "[ComplexImageFromPolar] magnitude and phase image should have the same dimensions");
    EXPECT_EQ(ErrorOf([&] { ComplexImageFromRectangular(a, b, dest); }),
              "[ComplexImageFromRectangular] real and imaginary image should have the same dimensions");
    EXPECT_EQ(dest.PixelAt(0, 0), std::complex<float>(7, 8));
    // Two empty sources pass and give an empty result.
    FloatImage e1, e2;
    ComplexImageFromRectangular(e1, e2, dest);
    EXPECT_FALSE(dest.IsInitialised());
}

TEST(Conjugate, FlipsTheImaginarySignBitOnly) {
    ComplexDoubleImage img(1, 2);
    img.PixelAt(0, 0) = {1, 0};
    img.PixelAt(1, 0) = {-2.5, 3};
    const ComplexDoubleImage original(img);
    Conjugate(img);
    // The sign bit is read because -0.0 == 0.0: a comparison by value could not tell whether the 0
    // was flipped.
    EXPECT_TRUE(std::signbit(img.PixelAt(0, 0).imag()));
    EXPECT_EQ(img.PixelAt(1, 0), std::complex<double>(-2.5, -3));
    Conjugate(img);
    EXPECT_EQ(std::memcmp(img.GetFirstPixelPtr(), original.GetFirstPixelPtr(), 2 * sizeof(std::complex<double>)), 0);
    ComplexFloatImage empty;
    EXPECT_EQ(ErrorOf([&] { Conjugate(empty); }), "[Conjugate] image is not initialised");
}
