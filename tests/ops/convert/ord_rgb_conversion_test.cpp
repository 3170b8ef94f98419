/*
 * Checks the primitives between ordinal images and RGB888 or RGB161616, and those between the two
 * RGB widths. Small rows with known results fix clamping, wrapping, truncation and the grey
 * weights; further tests cover sizes, uninitialised sources and errors inside a parallel region.
 * The last tests compare loops under different threading settings and check the grey of all 2^24
 * colours against the formula.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "ops/convert/ord_rgb_conversion.h"
#include "parallel/mcp_calib.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::Row;
using korv_test::Text;
using korv_test::Values;

namespace {
// The pad byte does not appear in the text form, so it is checked here for each pixel; every test
// that uses this helper thereby also requires it to be 0.
template <class Src>
std::vector<std::string> ToRGB888(const Src& src) {
    RGB888Image dest;
    ConvertOrdToRGB888Image(src, dest);
    std::vector<std::string> texts;
    for (const auto& p : Values(dest)) {
        EXPECT_EQ(p.pad, 0);
        texts.push_back(Text(p));
    }
    return texts;
}
template <class Src>
std::vector<std::string> ToRGB161616(const Src& src) {
    RGB161616Image dest;
    ConvertOrdToRGB161616Image(src, dest);
    std::vector<std::string> texts;
    for (const auto& p : Values(dest)) texts.push_back(Text(p));
    return texts;
}
using TextList = std::vector<std::string>;
}  // namespace

TEST(ConvertOrdToRGB, GreyIntoAllThreeChannels) {
    EXPECT_EQ(ToRGB888(Row<ByteImage>({200, 0})), (TextList{"(200,200,200)", "(0,0,0)"}));
    // Values outside 0..255 are clamped for RGB888, so 300 gives 255 and -1 gives 0. Fractions are
    // dropped, and NaN counts as 0.
    EXPECT_EQ(ToRGB888(Row<Int16Image>({300, -1, 255})), (TextList{"(255,255,255)", "(0,0,0)", "(255,255,255)"}));
    EXPECT_EQ(ToRGB888(Row<Int8Image>({-5, 127})), (TextList{"(0,0,0)", "(127,127,127)"}));
    EXPECT_EQ(ToRGB888(Row<Int32Image>({-70000, 70000})), (TextList{"(0,0,0)", "(255,255,255)"}));
    EXPECT_EQ(ToRGB888(Row<FloatImage>({3.99f, 255.9f, -0.7f})), (TextList{"(3,3,3)", "(255,255,255)", "(0,0,0)"}));
    EXPECT_EQ(ToRGB888(Row<DoubleImage>({-3.99, std::numeric_limits<double>::quiet_NaN()})),
              (TextList{"(0,0,0)", "(0,0,0)"}));

    // RGB161616 is signed and does not clamp: -5 stays -5, and larger numbers keep their low 16
    // bits, so 70000 becomes 70000 - 65536 = 4464 and 40000 becomes 40000 - 65536 = -25536.
    EXPECT_EQ(ToRGB161616(Row<Int8Image>({-5})), TextList{"(-5,-5,-5)"});
    EXPECT_EQ(ToRGB161616(Row<ByteImage>({255})), TextList{"(255,255,255)"});
    EXPECT_EQ(ToRGB161616(Row<Int32Image>({70000, 40000})), (TextList{"(4464,4464,4464)", "(-25536,-25536,-25536)"}));
    EXPECT_EQ(ToRGB161616(Row<FloatImage>({3.99f, 70000.5f})), (TextList{"(3,3,3)", "(4464,4464,4464)"}));
    EXPECT_EQ(ToRGB161616(Row<DoubleImage>({-3.99})), TextList{"(-3,-3,-3)"});
}

TEST(ConvertRGBToOrd, GreyValueWeights) {
    // The added 50 rounds to the nearest integer: (0,1,0) gives 109 / 100 = 1 and (0,0,1) gives 61
    // / 100 = 0. White gives 255, which reads as -1 in Int8. Float and double destinations receive
    // the same whole numbers.
    const auto rgb = Row<RGB888Image>({{100, 50, 200}, {255, 255, 255}, {0, 1, 0}, {0, 0, 1}});
    ByteImage bytes;
    Int8Image int8;
    Int16Image int16;
    Int32Image int32;
    FloatImage floats;
    DoubleImage doubles;
    ConvertRGB888ToOrdImage(rgb, bytes);
    ConvertRGB888ToOrdImage(rgb, int8);
    ConvertRGB888ToOrdImage(rgb, int16);
    ConvertRGB888ToOrdImage(rgb, int32);
    ConvertRGB888ToOrdImage(rgb, floats);
    ConvertRGB888ToOrdImage(rgb, doubles);
    EXPECT_EQ(Values(bytes), (std::vector<unsigned char>{82, 255, 1, 0}));
    EXPECT_EQ(Values(int8), (std::vector<char>{82, -1, 1, 0}));
    EXPECT_EQ(Values(int16), (std::vector<short>{82, 255, 1, 0}));
    EXPECT_EQ(Values(int32), (std::vector<int>{82, 255, 1, 0}));
    EXPECT_EQ(Values(floats), (std::vector<float>{82, 255, 1, 0}));
    EXPECT_EQ(Values(doubles), (std::vector<double>{82, 255, 1, 0}));

    // Integer division cuts towards zero, which shows for negative sums: -1 in all channels gives
    // (-100 + 50) / 100 = 0, and -2 gives (-200 + 50) / 100 = -1. The largest channels make a sum
    // of 3276750, so it has to be formed in more than 16 bits.
    const auto rgb16 = Row<RGB161616Image>({{1000, 2000, 3000}, {-1, -1, -1}, {-2, -2, -2}, {32767, 32767, 32767}});
    ConvertRGB161616ToOrdImage(rgb16, int16);
    ConvertRGB161616ToOrdImage(rgb16, doubles);
    EXPECT_EQ(Values(int16), (std::vector<short>{1810, 0, -1, 32767}));
    EXPECT_EQ(Values(doubles), (std::vector<double>{1810, 0, -1, 32767}));
}

TEST(ConvertRGBWidth, LowBitsAndNoScaling) {
    RGB888Image rgb8(1, 1);
    rgb8.GetFirstPixelPtr()[0].pad = 0x33;  // same size: the buffer is kept, byte 3 rewritten
    // Only the low byte of each channel is kept: 300 becomes 44, 256 becomes 0 and -1 becomes 255.
    // Widening afterwards copies the numbers as they are, so 255 does not turn into 32767.
    ConvertRGB161616To888Image(Row<RGB161616Image>({{300, 256, -1}}), rgb8);
    EXPECT_EQ(Text(rgb8.PixelAt(0, 0)), "(44,0,255)");
    EXPECT_EQ(rgb8.PixelAt(0, 0).pad, 0);
    RGB161616Image rgb16;
    ConvertRGB888To161616Image(rgb8, rgb16);
    EXPECT_EQ(Text(rgb16.PixelAt(0, 0)), "(44,0,255)");
}

TEST(OrdRGBConversion, DestTakesTheSourceSize) {
    ByteImage src(2, 3);
    // PixelAt takes the column first, so (2, 1) is the last pixel of this image with 2 rows and 3
    // columns.
    src.PixelAt(2, 1) = 9;
    RGB888Image dest(10, 1);
    ConvertOrdToRGB888Image(src, dest);
    EXPECT_TRUE(dest.SameHeightWidth(2, 3));
    EXPECT_EQ(Text(dest.PixelAt(2, 1)), "(9,9,9)");
}

TEST(OrdRGBConversion, UninitialisedSourceLeavesDest) {
    RGB888Image rgb(1, 1);
    // The marker pixel must outlive both failing calls that write to this image, the first and the
    // last of the test.
    rgb.PixelAt(0, 0) = RGB888Pixel(1, 2, 3);
    EXPECT_EQ(ErrorOf([&] { ConvertOrdToRGB888Image(FloatImage(), rgb); }),
              "[ConvertOrdToRGB888Image] src is not initialised");
    EXPECT_EQ(Text(rgb.PixelAt(0, 0)), "(1,2,3)");
    RGB161616Image rgb16;
    Int32Image int32;
    EXPECT_EQ(ErrorOf([&] { ConvertOrdToRGB161616Image(Int8Image(), rgb16); }),
              "[ConvertOrdToRGB161616Image] src is not initialised");
    EXPECT_EQ(ErrorOf([&] { ConvertRGB888ToOrdImage(RGB888Image(), int32); }),
              "[ConvertRGB888ToOrdImage] src is not initialised");
    EXPECT_EQ(ErrorOf([&] { ConvertRGB161616ToOrdImage(RGB161616Image(), int32); }),
              "[ConvertRGB161616ToOrdImage] src is not initialised");
    EXPECT_EQ(ErrorOf([&] { ConvertRGB888To161616Image(RGB888Image(), rgb16); }),
              "[ConvertRGB888To161616Image] src is not initialised");
    EXPECT_EQ(ErrorOf([&] { ConvertRGB161616To888Image(RGB161616Image(), rgb); }),
              "[ConvertRGB161616To888Image] src is not initialised");
    EXPECT_EQ(Text(rgb.PixelAt(0, 0)), "(1,2,3)");
}

TEST(OrdRGBConversion, InsideAParallelRegionTheFrameGoesOn) {
    // The image has a width but no rows, so it counts as uninitialised while still having a size
    // to pass on.
    const RGB888Image empty(0, 5);
    bool threw = false, resized = true;
#pragma omp parallel num_threads(2)
    {
        Int16Image dest(3, 3);
        try {
            ConvertRGB888ToOrdImage(empty, dest);
        } catch (...) {
#pragma omp critical
            threw = true;
        }
        // Outside a parallel region the error leaves the destination alone. Inside one the
        // function goes on after recording it, so the destination takes the size 0 x 5 and loses
        // its pixels. Each thread has its own destination; only the two flags are shared, hence
        // the critical sections.
        if (!dest.SameHeightWidth(0, 5) || dest.IsInitialised()) {
#pragma omp critical
            resized = false;
        }
    }
    EXPECT_FALSE(threw);
    EXPECT_TRUE(resized);
    ASSERT_TRUE(DeferredErrorPending());
    EXPECT_EQ(DeferredErrorText(), "[ConvertRGB888ToOrdImage] src is not initialised");
    EXPECT_THROW(RethrowDeferred(), QZ_Korvcore_V3::Error);
}

TEST(OrdRGBConversion, ParallelAndSerialLoopsAgree) {
    FloatImage src(311, 257);
    // The values run from -200 to 324.25 in steps of 0.75, so both clamps and the truncation take
    // part in the comparison.
    for (std::int64_t i = 0; i < src.NrPixels(); ++i) src.GetFirstPixelPtr()[i] = (i % 700) * 0.75f - 200.0f;
    RGB888Image serial, parallel;
    ConvertOrdToRGB888Image(src, serial);
    // The flag is global, so it is put back before the check and later tests find it as it was.
    const bool saved = mcpCalib.autoMultiCore;
    mcpCalib.autoMultiCore = false;
    ConvertOrdToRGB888Image(src, parallel);
    mcpCalib.autoMultiCore = saved;
    EXPECT_TRUE(serial == parallel);
}

TEST(ConvertRGBToOrd, EveryColourGivesTheRoundedWeightedSum) {
    // The grey of every 24-bit colour, against the weighted sum divided by 100.
    RGB888Image rgb(4096, 4096);
    RGB888Pixel* p = rgb.GetFirstPixelPtr();
    for (int i = 0; i < (1 << 24); ++i)
        p[i] = RGB888Pixel(static_cast<std::uint8_t>(i >> 16), static_cast<std::uint8_t>(i >> 8),
                           static_cast<std::uint8_t>(i));
    ByteImage grey;
    ConvertRGB888ToOrdImage(rgb, grey);
    const unsigned char* g = grey.GetFirstPixelPtr();
    // Mismatches are counted and checked once, which avoids sixteen million separate assertions.
    int wrong = 0;
    for (int i = 0; i < (1 << 24); ++i)
        wrong += g[i] != (30 * p[i].first + 59 * p[i].second + 11 * p[i].third + 50) / 100;
    EXPECT_EQ(wrong, 0);
}

// The grey of every 24-bit colour, with a pad byte that must not count, against the rule
// written out: whole images of every colour, and short rows that end inside a vector group, on
// one thread and on all.
TEST(ConvertRGBToOrd, GreyOfEveryColourFollowsTheRule) {
    const auto rule = [](const RGB888Pixel& p) { return (30 * p.first + 59 * p.second + 11 * p.third + 50) / 100; };
    // The small sizes give rows just below, at and just above 64 pixels, and 127 is one short of
    // two such groups.
    const HeightWidth sizes[] = {{4096, 4096}, {1, 1}, {1, 63}, {1, 64}, {3, 65}, {2, 127}};
    for (const HeightWidth& hw : sizes) {
        RGB888Image rgb(hw);
        RGB888Pixel* p = rgb.GetFirstPixelPtr();
        // The index is unsigned because its product with the factor exceeds 32 bits in the large
        // image. Unsigned arithmetic wraps there, and the low 24 bits that are used stay exact.
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(rgb.NrPixels()); ++i) {
            // An odd factor visits every colour once in 2^24 pixels and spreads a short row's.
            const std::uint32_t c = (i * 40503u) & 0xFFFFFFu;
            p[i] = RGB888Pixel(static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                               static_cast<std::uint8_t>(c));
            // The pad is set after the constructor, which would otherwise overwrite it. It starts
            // at 255 and changes from pixel to pixel, so a pad that leaked into the sum would
            // show.
            p[i].pad = static_cast<std::uint8_t>(i * 7 + 255);
        }
        for (bool parallel : {false, true}) {
            SCOPED_TRACE(std::to_string(hw.height) + " x " + std::to_string(hw.width) + (parallel ? ", all threads" : ", one thread"));
            korv_test::ParallelMode mode(parallel);
            ByteImage grey;
            FloatImage greyFloat;
            ConvertRGB888ToOrdImage(rgb, grey);
            ConvertRGB888ToOrdImage(rgb, greyFloat);
            for (std::int64_t i = 0; i < rgb.NrPixels(); ++i) {
                const int expected = rule(p[i]);
                // A plain comparison keeps the loop fast, and FAIL leaves the test at the first
                // wrong pixel. The unary plus prints the byte as a number and not as a character.
                if (grey.GetFirstPixelPtr()[i] != expected || greyFloat.GetFirstPixelPtr()[i] != expected) {
                    FAIL() << "pixel " << i << " " << Text(p[i]) << ": " << +grey.GetFirstPixelPtr()[i] << " and "
                           << greyFloat.GetFirstPixelPtr()[i] << ", expected " << expected;
                }
            }
        }
    }
}
