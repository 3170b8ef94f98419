/*
 * Checks two operations on images that keep several bands side by side in each row: joining three
 * bands into one colour pixel, and reducing each pixel's bands to a float index. BandCube builds
 * sources whose values encode their own position, so a misplaced band or row changes the numbers.
 * Refusals are compared by exact error text through ErrorOf.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/image_classes.h"
#include "ops/multichannel/band_extraction.h"
#include "ops/spectral/mc_conversion.h"
#include "ops/spectral/vegetation_indices.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

namespace {
// A height x (pixels * bands) image whose band b of pixel x in row y is 100 * y + 10 * x + b.
template <class Img>
Img BandCube(int height, int pixels, int bands) {
    // Width counts values, not pixels; the channel count tells how many of them form one pixel.
    Img img(height, pixels * bands);
    img.SetNrChans(bands);
    auto* p = img.GetFirstPixelPtr();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < pixels; ++x)
            for (int b = 0; b < bands; ++b) *p++ = static_cast<typename Img::PixelType>(100 * y + 10 * x + b);
    return img;
}
}  // namespace

TEST(MCConvertFrom, ThreeBandsBecomeTheColourChannels) {
    const auto cube = BandCube<Int16Image>(10, 20, 3);
    RGB161616Image rgb;
    MCConvertFrom(cube, rgb);
    ASSERT_EQ(rgb.GetHeight(), 10);
    ASSERT_EQ(rgb.GetWidth(), 20);
    EXPECT_EQ(rgb.GetNrChans(), 1);
    // Row 3, pixel 7 of the 20-pixel rows: 100 * 3 + 10 * 7 gives 370, then 371 and 372 for the
    // other bands.
    EXPECT_TRUE(rgb.GetFirstPixelPtr()[3 * 20 + 7] == RGB161616Pixel(370, 371, 372));

    const auto bytes = BandCube<ByteImage>(2, 2, 3);
    RGB888Image rgb8;
    MCConvertFrom(bytes, rgb8);
    EXPECT_TRUE(rgb8.GetFirstPixelPtr()[3] == RGB888Pixel(110, 111, 112));
}

TEST(MCConvertFrom, RefusesWhatItCannotConvert) {
    RGB888Image rgb;
    FloatImage notColour;
    const ByteImage empty;
    struct Case { Image* src; Image* dest; const char* error; };
    auto one = BandCube<ByteImage>(2, 2, 1), two = BandCube<ByteImage>(2, 2, 2), five = BandCube<ByteImage>(2, 2, 5),
         three = BandCube<ByteImage>(2, 2, 3);
    // Has the three channels asked for, so only its pixel type can cause the refusal.
    RGB888Image colourSource(2, 2);
    colourSource.SetNrChans(3);
    const Case cases[] = {
        {const_cast<ByteImage*>(&empty), &rgb, "[MCConvertFrom] source is not initialised"},
        {&one, &rgb, "[MCConvertFrom] convert to MC images not yet supported"},
        {&two, &rgb, "[MCConvertToCol] 3 channel must be selected for rgb image"},
        {&five, &rgb, "[MCConvertToCol] 3 channel must be selected for rgb image"},
        {&three, &notColour, "[MCConvertToCol] unsupported imageType for dest"},
        {&colourSource, &rgb, "[MCConvertFrom] does not support src image type"},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf([&] { MCConvertFrom(*c.src, *c.dest); }), c.error);
}

TEST(MCNDVI, IndexOfTwoBandsPerPixel) {
    ByteImage cube(1, 6);
    cube.SetNrChans(3);
    // Two pixels of three bands. Bands 0 and 1 give (200 - 100) / (200 + 100) for the first; the
    // second has a zero sum, which must give -1 instead of a division by zero.
    const unsigned char values[] = {200, 100, 7, 0, 0, 9};
    std::copy(values, values + 6, cube.GetFirstPixelPtr());
    FloatImage dest;
    MCNDVI(cube, dest, 0, 1);
    ASSERT_EQ(dest.GetWidth(), 2);
    EXPECT_EQ(dest.GetFirstPixelPtr()[0], 100.0f / 300.0f);
    EXPECT_EQ(dest.GetFirstPixelPtr()[1], -1.0f);
    MCNDVI(cube, dest, 2, 2);
    EXPECT_EQ(dest.GetFirstPixelPtr()[0], 0.0f);
    EXPECT_EQ(dest.GetFirstPixelPtr()[1], 0.0f);

    const ByteImage empty;
    EXPECT_EQ(ErrorOf([&] { MCNDVI(empty, dest, 0, 0); }), "[MCReduce] src is not initialised");
    // With three bands, 3 is the first index past the end; each argument is put out of range
    // alone.
    for (auto [nir, vis] : {std::pair{3, 0}, std::pair{0, 3}, std::pair{-1, 0}, std::pair{0, -1}})
        EXPECT_EQ(ErrorOf([&] { MCNDVI(cube, dest, nir, vis); }), "[MCNDVI] nirBand or visBand outside [0..nrBands-1]");
}
