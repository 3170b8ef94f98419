/*
 * Checks conversions between RGB, HSV and YUV, with 8-bit and 16-bit channels, against written-out
 * expected pixels. Through wraps one pixel in a 1 x 1 image, so a value test can run the image
 * functions, and EXPECT_PIXEL compares the three channels as text. The other tests build their own
 * images to check the fourth byte, an error raised inside the pixel loop, the refusal of an
 * uninitialised source, and agreement between the loop modes. Two tests switch the global
 * mcpCalib.autoMultiCore and put the saved value back, since later tests share it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ops/colour/color_space_conversion.h"
#include "parallel/mcp_calib.h"

using namespace QZ_Korvcore_V3;

namespace {

// Converts one pixel through a 1 x 1 image.
template <class DestImg, class SrcPixel, class F>
typename DestImg::PixelType Through(F convert, const SrcPixel& pixel) {
    ColorImage<SrcPixel> src(1, 1);
    src.PixelAt(0, 0) = pixel;
    // dest starts without a size, so the conversion has to shape it after src before PixelAt(0, 0)
    // can be read.
    DestImg dest;
    convert(src, dest);
    return dest.PixelAt(0, 0);
}

// std::to_string takes 8-bit channels as int, so they print as numbers and not as characters.
template <class P>
std::string Text(const P& p) {
    return "(" + std::to_string(p.first) + "," + std::to_string(p.second) + "," + std::to_string(p.third) + ")";
}

// As a plain EXPECT_EQ it accepts a message through << and reports the caller's line. Pixels that
// differ only in their fourth byte pass as equal.
#define EXPECT_PIXEL(actual, expected) EXPECT_EQ(Text(actual), Text(expected))

}  // namespace

TEST(ColorSpaceConversion, RGB888ToHSVAndBack) {
    struct Case { RGB888Pixel rgb; HSV888Pixel hsv; RGB888Pixel back; };
    // The 8-bit hue spreads 360 degrees over 255 steps: green at 120 degrees is 85, blue at 240 is
    // 170, and yellow at 60 is 42.5, rounded to 43. Yellow does not survive the way back: 43
    // stands for about 60.7 degrees, slightly towards green, so red drops to 252.
    const Case cases[] = {
        {{255, 0, 0}, {0, 255, 255}, {255, 0, 0}},
        {{0, 255, 0}, {85, 255, 255}, {0, 255, 0}},
        {{0, 0, 255}, {170, 255, 255}, {0, 0, 255}},
        {{255, 255, 0}, {43, 255, 255}, {252, 255, 0}},
        {{90, 90, 90}, {0, 0, 90}, {90, 90, 90}},  // grey: no hue, no saturation
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const HSV888Pixel hsv = Through<HSV888Image>(ConvertRGB888ToHSVImage, c.rgb);
        EXPECT_PIXEL(hsv, c.hsv) << Text(c.rgb);
        // The single-pixel function has to agree with the image function on the same input.
        EXPECT_PIXEL(ConvertRGB888ToHSV888Pixel(c.rgb), c.hsv);
        EXPECT_PIXEL(Through<RGB888Image>(ConvertHSV888ToRGB888Image, hsv), c.back) << Text(c.rgb);
    }
}

TEST(ColorSpaceConversion, HSVSpecialHues) {
    // No saturation: every hue gives grey of the value.
    for (int h : {0, 17, 128, 255})
        EXPECT_PIXEL(ConvertHSV888ToRGB888Pixel(HSV888Pixel(h, 0, 77)), RGB888Pixel(77, 77, 77));
    // An 8-bit hue of 255 is 360 degrees, taken as 0.
    EXPECT_PIXEL(ConvertHSV888ToRGB888Pixel(HSV888Pixel(255, 255, 255)), RGB888Pixel(255, 0, 0));
    // The 16-bit hue closes the circle in the same way: 32767 is 360 degrees and gives the red of
    // hue 0.
    EXPECT_PIXEL(ConvertHSV161616ToRGB161616Pixel(HSV161616Pixel(32767, 32767, 32767)),
                 RGB161616Pixel(32767, 0, 0));
}

TEST(ColorSpaceConversion, RGB161616ToHSVUsesTheFullScale) {
    EXPECT_PIXEL(Through<HSV161616Image>(ConvertRGB161616ToHSVImage, RGB161616Pixel(32767, 0, 0)),
                 HSV161616Pixel(0, 32767, 32767));
    EXPECT_PIXEL(Through<RGB161616Image>(ConvertHSV161616ToRGB161616Image, HSV161616Pixel(0, 32767, 32767)),
                 RGB161616Pixel(32767, 0, 0));
    // Saturation is relative to the largest channel, so a dim pure red still has the full 32767,
    // while value keeps the input's own 255.
    EXPECT_PIXEL(Through<HSV161616Image>(ConvertRGB161616ToHSVImage, RGB161616Pixel(255, 0, 0)),
                 HSV161616Pixel(0, 32767, 255));
    // The same numbers in both widths give the same value channel.
    const RGB888Pixel rgb8(200, 100, 50);
    const HSV888Pixel hsv8 = Through<HSV888Image>(ConvertRGB888ToHSVImage, rgb8);
    const HSV161616Pixel hsv16 = Through<HSV161616Image>(ConvertRGB161616ToHSVImage, RGB161616Pixel(200, 100, 50));
    // Value is the largest channel, 200 in both. Hue and saturation are scaled to 255 in one width
    // and 32767 in the other, so they are not compared.
    EXPECT_EQ(hsv8.third, hsv16.third);
}

TEST(ColorSpaceConversion, WidthConversions) {
    // Hue and saturation widen by a factor of 128, 255 x 128 = 32640, which stays below the 16-bit
    // full scale of 32767. Value is copied unscaled.
    EXPECT_PIXEL(Through<HSV161616Image>(ConvertHSV888To161616Image, HSV888Pixel(255, 255, 255)),
                 HSV161616Pixel(32640, 32640, 255));
    // Going down, 32767 / 128 is cut to 255. Value keeps only its low 8 bits, so 300 becomes 300 -
    // 256 = 44.
    EXPECT_PIXEL(Through<HSV888Image>(ConvertHSV161616To888Image, HSV161616Pixel(32767, 32767, 300)),
                 HSV888Pixel(255, 255, 44));
    // YUV has no scaled channel: each one keeps its low 8 bits without clamping, so -1 becomes 255
    // and 256 becomes 0.
    EXPECT_PIXEL(Through<YUV888Image>(ConvertYUV161616To888Image, YUV161616Pixel(300, -1, 256)),
                 YUV888Pixel(44, 255, 0));
    EXPECT_PIXEL(Through<YUV161616Image>(ConvertYUV888To161616Image, YUV888Pixel(1, 128, 255)),
                 YUV161616Pixel(1, 128, 255));
}

TEST(ColorSpaceConversion, YUV) {
    struct Case { RGB888Pixel rgb; YUV888Pixel yuv; RGB888Pixel back; };
    // Luma runs from 16 for black to 235 for white, and 128 in the other two channels means no
    // colour. Red returns as (255, 1, 0) because whole YUV steps cannot hold it exactly.
    const Case cases[] = {
        {{0, 0, 0}, {16, 128, 128}, {0, 0, 0}},
        {{255, 255, 255}, {235, 128, 128}, {255, 255, 255}},
        {{255, 0, 0}, {82, 90, 240}, {255, 1, 0}},
    };
    for (const auto& c : cases) {
        const YUV888Pixel yuv = Through<YUV888Image>(ConvertRGB888ToYUVImage, c.rgb);
        EXPECT_PIXEL(yuv, c.yuv);
        EXPECT_PIXEL(Through<RGB888Image>(ConvertYUV888ToRGB888Image, yuv), c.back);
        // The 16-bit forms give the same numbers.
        const RGB161616Pixel rgb16(c.rgb.first, c.rgb.second, c.rgb.third);
        const YUV161616Pixel yuv16 = Through<YUV161616Image>(ConvertRGB161616ToYUVImage, rgb16);
        EXPECT_PIXEL(yuv16, YUV161616Pixel(c.yuv.first, c.yuv.second, c.yuv.third));
    }
    // Each channel is clamped to 0..255, for both widths.
    EXPECT_PIXEL(Through<RGB888Image>(ConvertYUV888ToRGB888Image, YUV888Pixel(0, 0, 0)), RGB888Pixel(0, 135, 0));
    // High values in both colour channels push red and blue past 255, where they are clamped, and
    // pull green down to 125.
    EXPECT_PIXEL(Through<RGB888Image>(ConvertYUV888ToRGB888Image, YUV888Pixel(255, 255, 255)),
                 RGB888Pixel(255, 125, 255));
    // The 16-bit result stops at 255 too, not at 32767, because these forms work on the 8-bit
    // number range.
    EXPECT_PIXEL(Through<RGB161616Image>(ConvertYUV161616ToRGB161616Image, YUV161616Pixel(1000, 128, 128)),
                 RGB161616Pixel(255, 255, 255));
}

TEST(ColorSpaceConversion, FourthByteIsWrittenAsZero) {
    RGB888Image src(1, 2);
    src.PixelAt(0, 0) = RGB888Pixel(1, 2, 3);
    HSV888Image dest(1, 2);  // same size: the old buffer is kept
    // The marker bytes would survive in the kept buffer if the conversion wrote only three
    // channels, and EXPECT_PIXEL would not notice.
    dest.GetFirstPixelPtr()[0].pad = 0xEE;
    dest.GetFirstPixelPtr()[1].pad = 0xEE;
    ConvertRGB888ToHSVImage(src, dest);
    EXPECT_EQ(dest.GetFirstPixelPtr()[0].pad, 0);
    EXPECT_EQ(dest.GetFirstPixelPtr()[1].pad, 0);
}

TEST(ColorSpaceConversion, NegativeSixteenBitHueIsAnInternalError) {
    HSV161616Image src(40, 40);
    for (std::int64_t i = 0; i < src.NrPixels(); ++i) src.GetFirstPixelPtr()[i] = HSV161616Pixel(100, 20000, 20000);
    // One bad pixel, the last of 1600, so the loop has to reach the end of the image to find it.
    src.PixelAt(39, 39) = HSV161616Pixel(-1, 20000, 20000);
    for (bool allThreads : {false, true}) {
        const bool saved = mcpCalib.autoMultiCore;
        // Turning autoMultiCore off is what selects the all-threads case here. In both modes the
        // error must reach the caller as the same type, with the text naming the pixel function
        // rather than the image function.
        mcpCalib.autoMultiCore = !allThreads;
        RGB161616Image dest;
        try {
            ConvertHSV161616ToRGB161616Image(src, dest);
            ADD_FAILURE() << "no error, all threads " << allThreads;
        } catch (const QZ_Korvcore_V3::Error& e) {
            EXPECT_STREQ(e.what(), "[ConvertHSV161616ToRGB161616Pixel] internal error");
        }
        mcpCalib.autoMultiCore = saved;
    }
}

TEST(ColorSpaceConversion, UninitialisedSourceUnderEachName) {
    struct Case { std::string name; std::function<void()> run; };
    // These images serve as source in one case and destination in another. They stay uninitialised
    // throughout because each call is refused before it shapes its destination.
    HSV888Image hsv8;
    HSV161616Image hsv16;
    YUV888Image yuv8;
    YUV161616Image yuv16;
    RGB888Image rgb8;
    // The only image with a size, so that an untouched destination can be recognised at the end.
    // Cases that need an uninitialised source of this class pass a temporary instead.
    RGB161616Image rgb16(2, 2);
    const Case cases[] = {
        {"ConvertHSV161616To888Image", [&] { ConvertHSV161616To888Image(hsv16, hsv8); }},
        {"ConvertHSV888To161616Image", [&] { ConvertHSV888To161616Image(hsv8, hsv16); }},
        {"ConvertYUV161616To888Image", [&] { ConvertYUV161616To888Image(yuv16, yuv8); }},
        {"ConvertYUV888To161616Image", [&] { ConvertYUV888To161616Image(yuv8, yuv16); }},
        {"ConvertHSV888ToRGB888Image", [&] { ConvertHSV888ToRGB888Image(hsv8, rgb8); }},
        {"ConvertHSV161616ToRGB161616Image", [&] { ConvertHSV161616ToRGB161616Image(hsv16, rgb16); }},
        {"ConvertRGB888ToHSVImage", [&] { ConvertRGB888ToHSVImage(rgb8, hsv8); }},
        {"ConvertRGB161616ToHSVImage", [&] { ConvertRGB161616ToHSVImage(RGB161616Image(), hsv16); }},
        {"ConvertRGB888ToYUVImage", [&] { ConvertRGB888ToYUVImage(rgb8, yuv8); }},
        {"ConvertRGB161616ToYUVImage", [&] { ConvertRGB161616ToYUVImage(RGB161616Image(), yuv16); }},
        {"ConvertYUV888ToRGB888Image", [&] { ConvertYUV888ToRGB888Image(yuv8, rgb8); }},
        {"ConvertYUV161616ToRGB161616Image", [&] { ConvertYUV161616ToRGB161616Image(yuv16, rgb16); }},
    };
    for (const auto& c : cases) {
        try {
            c.run();
            ADD_FAILURE() << c.name;
        } catch (const QZ_Korvcore_V3::Error& e) {
            EXPECT_EQ(e.what(), "[" + c.name + "] src is not initialised");
        }
    }
    EXPECT_TRUE(rgb16.SameHeightWidth(2, 2));  // the destination is left as it was
}

TEST(ColorSpaceConversion, ParallelAndSerialLoopsAgree) {
    RGB888Image src(256, 300);
    for (std::int64_t i = 0; i < src.NrPixels(); ++i)
        src.GetFirstPixelPtr()[i] = RGB888Pixel(i % 256, (i / 256) % 256, (i * 31) % 256);
    HSV888Image serial, parallel;
    // This run takes the flag as it stands, and the second one forces it off.
    ConvertRGB888ToHSVImage(src, serial);
    const bool saved = mcpCalib.autoMultiCore;
    mcpCalib.autoMultiCore = false;
    ConvertRGB888ToHSVImage(src, parallel);
    mcpCalib.autoMultiCore = saved;
    EXPECT_TRUE(serial == parallel);
    // Equal images could share the same mistake, so a sample of pixels is also held against the
    // single-pixel function. The stride of 97 shares no factor with 256, so the samples do not
    // keep hitting the same red value.
    for (std::int64_t i = 0; i < src.NrPixels(); i += 97)
        ASSERT_TRUE(serial.GetFirstPixelPtr()[i] == ConvertRGB888ToHSV888Pixel(src.GetFirstPixelPtr()[i]));
}
