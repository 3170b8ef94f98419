/*
 * Checks the ramp image used by the benchmarks: its size, its repeating tiles and its truncated
 * values.
 */
#include <gtest/gtest.h>

#include "calibration/test_images.h"

using namespace QZ_Korvcore_V3;

TEST(RampTestImage, TilesRiseFromZeroToTwiceTheAmplitude) {
    Int16Image image;
    Bench::MakeRampImage(image, 70, Bench::Ramp{32, 32, 120.0});
    EXPECT_EQ(image.GetHeight(), 70);
    EXPECT_EQ(image.GetWidth(), 70);
    EXPECT_EQ(image.PixelAt(0, 0), 0);
    EXPECT_EQ(image.PixelAt(31, 31), 240);
    EXPECT_EQ(image.PixelAt(32, 32), 0);
    // Only the first coordinate contributes: 31 * 120 / 31 = 120.
    EXPECT_EQ(image.PixelAt(31, 0), 120);
    EXPECT_EQ(image.PixelAt(1, 0), 3);  // 120 / 31 = 3.87, truncated

    ByteImage bytes;  // a term with a period below 2 is left out
    Bench::MakeRampImage(bytes, 4, Bench::Ramp{1, 4, 30.0});
    EXPECT_EQ(bytes.PixelAt(3, 0), 0);
    // The second coordinate alone counts: 3 * 30 / 3 = 30.
    EXPECT_EQ(bytes.PixelAt(3, 3), 30);
}
