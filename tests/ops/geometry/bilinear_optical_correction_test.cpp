/*
 * Checks the bilinear form of the radial lens correction, which fills each dest pixel from a
 * source position shifted along the line through the image centre. The shift grows with the
 * distance r from the centre as t = k1 r^2 + k2 r^4 + k3 r^6, where t = 0 leaves the position
 * alone and t = 1 reaches the centre. Exact positions are tested on a small ramp; the remaining
 * tests run over the ordinal types or check refusals and thread independence.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/image_classes.h"
#include "ops/geometry/bilinear.h"
#include "ops/geometry/optical_correction.h"
#include "tests/ops/geometry/bilinear_cases.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::kBilinearPi;
using korv_test::kNearestPi;
using korv_test::kOrdTypes;
using korv_test::Px;

// Without distortion, and for a single pixel, the result is a copy; the centre of an odd-sized
// image stays in place whatever the coefficients.
TEST(BilinearOpticalCorrection, CopiesAndKeepsTheCentre) {
    for (const ImageType type : kOrdTypes)
        korv_test::WithOrdClass(type, [&](auto cls) {
            using Img = typename decltype(cls)::type;
            using T = typename Img::PixelType;
            const Img src = korv_test::Scrambled<Img>(5, 7);
            Img dest;
            OpticalCorrection(src, dest, 0.0, 0.0, 0.0, Px<T>(1), kBilinearPi);
            EXPECT_TRUE(dest == src) << static_cast<int>(type);
            // In a 5 x 7 image the centre is pixel (3, 2). Its distance is 0, so the coefficients
            // multiply zero and only this pixel is sure to keep its value.
            OpticalCorrection(src, dest, 0.3, -0.01, 0.001, Px<T>(1), kBilinearPi);
            EXPECT_EQ(dest.PixelAt(3, 2), src.PixelAt(3, 2));
            // A single pixel is its own centre, so even large coefficients cannot move it. dest
            // still holds the 5 x 7 result and must take the new size.
            const Img single = korv_test::Scrambled<Img>(1, 1);
            OpticalCorrection(single, dest, 5.0, 1.0, -2.0, Px<T>(1), kBilinearPi);
            EXPECT_TRUE(dest == single);
        });
}

// On a 5 x 5 ramp (value x + 10 y) the pixel at (4, 2), 2 right of the centre, samples
// x = 4 - 2 t: between it and the centre for 0 < t < 1, beyond the centre for t > 1, farther out
// for t < 0 (in the last column: that pixel; past it: the border).
TEST(BilinearOpticalCorrection, RadialPositions) {
    struct Case {
        double k1, k2, k3;
        int x, y;
        double real, byte;
    };
    // At (4, 2) r^2 is 4: k1 = 0.05 gives t = 0.2, x = 3.6 and 20 + 3.6 = 23.6, which the byte
    // image truncates to 23. k2 = 0.01 gives t = 0.16 and k3 = 0.001 gives t = 0.064. At (0, 0)
    // r^2 is 8, so t = 0.4 samples (0.8, 0.8), value 8.8. k1 = -1 asks for x = 12 and gets the
    // border, as does NaN.
    const Case cases[] = {
        {0.05, 0, 0, 4, 2, 23.6, 23},  {0.05, 0, 0, 0, 0, 8.8, 8},      {0.5, 0, 0, 4, 2, 20, 20},
        {-0.05, 0, 0, 4, 2, 24, 24},   {-1, 0, 0, 4, 2, 99, 99},        {0, 0.01, 0, 4, 2, 23.68, 23},
        {0, 0, 0.001, 4, 2, 23.872, 23}, {0.05, 0, 0, 2, 0, 6, 6},    {0, korv_test::kNaN, 0, 4, 2, 99, 99},
    };
    DoubleImage real(5, 5), realOut;
    ByteImage byte(5, 5), byteOut;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) real.PixelAt(x, y) = byte.PixelAt(x, y) = static_cast<unsigned char>(x + 10 * y);
    for (const Case& c : cases) {
        OpticalCorrection(real, realOut, c.k1, c.k2, c.k3, 99.0, kBilinearPi);
        OpticalCorrection(byte, byteOut, c.k1, c.k2, c.k3, static_cast<unsigned char>(99), kBilinearPi);
        EXPECT_NEAR(realOut.PixelAt(c.x, c.y), c.real, 1e-12) << c.k1 << " " << c.k2 << " " << c.k3;
        EXPECT_EQ(byteOut.PixelAt(c.x, c.y), c.byte) << c.k1 << " " << c.k2 << " " << c.k3;
    }
}

TEST(BilinearOpticalCorrection, NearestIsTheCorrectionOfEveryType) {
    for (const ImageType type : kOrdTypes)
        korv_test::WithOrdClass(type, [&](auto cls) {
            using Img = typename decltype(cls)::type;
            using T = typename Img::PixelType;
            const Img src = korv_test::Scrambled<Img>(9, 12);
            Img ours, all;
            OpticalCorrection(src, ours, 0.004, 0.0001, 0.0, Px<T>(3), kNearestPi);
            // The overload without an interpolation argument is the reference here.
            OpticalCorrection(src, all, 0.004, 0.0001, 0.0, Px<T>(3));
            EXPECT_TRUE(ours == all) << static_cast<int>(type);
        });
}

TEST(BilinearOpticalCorrection, RefusesBeforeTouchingDest) {
    // dest starts at 2 x 2, a size no call here would produce, so an early resize would show.
    Int32Image src(3, 4), empty, dest(2, 2);
    for (const PixelInterpolation pi : {kBilinearPi, kNearestPi}) {
        EXPECT_EQ(ErrorOf([&] { OpticalCorrection(empty, dest, 0.1, 0.0, 0.0, 0, pi); }),
                  "[OpticalCorrection] src is not initialised");
        EXPECT_EQ(ErrorOf([&] { OpticalCorrection(src, src, 0.1, 0.0, 0.0, 0, pi); }),
                  "[OpticalCorrection] src and dest are the same image");
        EXPECT_TRUE(dest.SameHeightWidth(2, 2));
    }
}

TEST(BilinearOpticalCorrection, SameResultOnOneAndOnAllThreads) {
    korv_test::ExpectSameOnAllThreads([](const auto& src, auto& dest) {
        // The coefficients suit the 37 x 53 source: at a corner r^2 = 26^2 + 18^2 = 1000, so t is
        // about 0.3 - 0.1 + 0.1 = 0.3. Larger ones would throw positions past the centre or
        // outside and leave less to interpolate.
        OpticalCorrection(src, dest, 0.0003, -1e-7, 1e-10, Px<korv_test::PixelOf<decltype(src)>>(2), kBilinearPi);
    });
}
