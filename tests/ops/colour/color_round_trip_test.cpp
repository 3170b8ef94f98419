#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/image_classes.h"
#include "ops/colour/color_space_conversion.h"
#include "tests/ops/parallel_mode.h"

using namespace QZ_Korvcore_V3;

namespace {

// Colours c1, c2, c3 = k x step for k = 0, 1, ... while below `end`, all combinations.
template <class Img>
Img ColourGrid(int step, int end) {
    const int n = (end + step - 1) / step;
    Img image(n * n, n);
    auto* p = image.GetFirstPixelPtr();
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
            for (int c = 0; c < n; ++c)
                *p++ = typename Img::PixelType(a * step, b * step, c * step);
    return image;
}

// The largest difference of one channel between the pixels of two images.
template <class Img>
int LargestDifference(const Img& x, const Img& y) {
    int largest = 0;
    for (std::int64_t i = 0; i < x.NrPixels(); ++i) {
        const auto& p = x.GetFirstPixelPtr()[i];
        const auto& q = y.GetFirstPixelPtr()[i];
        largest = std::max({largest, std::abs(p.first - q.first), std::abs(p.second - q.second),
                            std::abs(p.third - q.third)});
    }
    return largest;
}

}  // namespace

TEST(ColourRoundTrip, ThroughHSVWithinTheHueAndSaturationSteps) {
    // A hue step of 360 / K degrees moves a channel by up to V x (half a step / 60 degrees); the
    // saturation and value steps add one more level.
    const auto rgb8 = ColourGrid<RGB888Image>(3, 256);
    HSV888Image hsv8;
    RGB888Image back8;
    ConvertRGB888ToHSVImage(rgb8, hsv8);
    ConvertHSV888ToRGB888Image(hsv8, back8);
    EXPECT_LE(LargestDifference(rgb8, back8), 255 * (180.0 / 255) / 60 + 1);

    const auto rgb16 = ColourGrid<RGB161616Image>(1200, 32768);
    HSV161616Image hsv16;
    RGB161616Image back16;
    ConvertRGB161616ToHSVImage(rgb16, hsv16);
    ConvertHSV161616ToRGB161616Image(hsv16, back16);
    EXPECT_LE(LargestDifference(rgb16, back16), 32767 * (180.0 / 32767) / 60 + 1);
}

TEST(ColourRoundTrip, ThroughYUVWithinTheStudioRange) {
    // 256 levels pressed into 220 (Y) and 225 (U, V), each formula rounded once.
    const auto rgb8 = ColourGrid<RGB888Image>(3, 256);
    YUV888Image yuv8;
    RGB888Image back8;
    ConvertRGB888ToYUVImage(rgb8, yuv8);
    ConvertYUV888ToRGB888Image(yuv8, back8);
    EXPECT_LE(LargestDifference(rgb8, back8), 3);

    // The 16-bit forms give the same numbers for 8-bit values.
    const auto rgb16 = ColourGrid<RGB161616Image>(3, 256);
    YUV161616Image yuv16;
    RGB161616Image back16;
    ConvertRGB161616ToYUVImage(rgb16, yuv16);
    ConvertYUV161616ToRGB161616Image(yuv16, back16);
    for (std::int64_t i = 0; i < rgb16.NrPixels(); i += 101) {
        const auto& p = back16.GetFirstPixelPtr()[i];
        const auto& q = back8.GetFirstPixelPtr()[i];
        ASSERT_TRUE(p.first == q.first && p.second == q.second && p.third == q.third) << i;
    }
}

// Every 8-bit value in every channel, in 256 pixels.
template <class Img>
Img EveryChannelValue() {
    Img image(1, 256);
    for (int k = 0; k < 256; ++k) image.GetFirstPixelPtr()[k] = typename Img::PixelType(k, 255 - k, (k * 7) % 256);
    return image;
}

TEST(ColourRoundTrip, WidthConversionsAreExactForEightBitValues) {
    const auto hsv8 = EveryChannelValue<HSV888Image>();
    HSV161616Image hsv16;
    HSV888Image hsvBack;
    ConvertHSV888To161616Image(hsv8, hsv16);
    ConvertHSV161616To888Image(hsv16, hsvBack);
    EXPECT_TRUE(hsvBack == hsv8);

    const auto yuv8 = EveryChannelValue<YUV888Image>();
    YUV161616Image yuv16;
    YUV888Image yuvBack;
    ConvertYUV888To161616Image(yuv8, yuv16);
    ConvertYUV161616To888Image(yuv16, yuvBack);
    EXPECT_TRUE(yuvBack == yuv8);
}

TEST(ColourRoundTrip, EveryConversionGivesTheSameOnOneAndSeveralThreads) {
    const auto rgb8 = ColourGrid<RGB888Image>(5, 256);
    auto run = [&](bool parallel) {
        const korv_test::ParallelMode mode(parallel);
        HSV888Image hsv;
        YUV888Image yuv;
        RGB888Image fromHsv, fromYuv;
        ConvertRGB888ToHSVImage(rgb8, hsv);
        ConvertRGB888ToYUVImage(rgb8, yuv);
        ConvertHSV888ToRGB888Image(hsv, fromHsv);
        ConvertYUV888ToRGB888Image(yuv, fromYuv);
        HSV161616Image hsv16;
        RGB161616Image rgb16;
        ConvertHSV888To161616Image(hsv, hsv16);
        ConvertHSV161616ToRGB161616Image(hsv16, rgb16);
        return std::make_tuple(hsv, yuv, fromHsv, fromYuv, hsv16, rgb16);
    };
    EXPECT_TRUE(run(false) == run(true));
}
