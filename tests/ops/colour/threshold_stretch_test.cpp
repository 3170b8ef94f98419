#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/image_classes.h"
#include "ops/colour/contrast_stretch_1channel.h"
#include "ops/colour/contrast_stretch_3channels.h"
#include "ops/colour/threshold_3channels.h"
#include "tests/support/error_text.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

namespace {

// A 1 x n colour image holding the given pixels.
template <class Img>
Img ColourRow(std::initializer_list<typename Img::PixelType> pixels) {
    Img image(1, static_cast<int>(pixels.size()));
    int i = 0;
    for (const auto& p : pixels) image.GetFirstPixelPtr()[i++] = p;
    return image;
}

template <class O>
class Threshold3ChannelsResult : public ::testing::Test {};
using ThresholdResults = korv_test::OrdinalImageClasses;
TYPED_TEST_SUITE(Threshold3ChannelsResult, ThresholdResults);

}  // namespace

TYPED_TEST(Threshold3ChannelsResult, OneWhereEveryChannelIsInItsRange) {
    using T = typename TypeParam::PixelType;
    const auto src = ColourRow<RGB888Image>({{10, 20, 30}, {10, 20, 31}, {9, 20, 30}, {10, 99, 30}});
    TypeParam dest(5, 5);
    Threshold3Channels(src, dest, 10, 10, 0, 50, 30, 30);
    ASSERT_TRUE(dest.SameHeightWidth(1, 4));
    const T expected[] = {1, 0, 0, 0};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dest.PixelAt(x, 0), expected[x]) << x;
}

// Rows of many vectors and a tail: every byte value in every channel, against ranges of both
// kinds (low <= high, and low > high for the values outside high..low) and the whole span; the
// fourth byte never counts.
TYPED_TEST(Threshold3ChannelsResult, EveryByteAgainstItsRangeOverLongRows) {
    using T = typename TypeParam::PixelType;
    struct Ranges {
        int low1, high1, low2, high2, low3, high3;
    };
    const Ranges cases[] = {{20, 150, 30, 160, 40, 170}, {200, 20, 0, 255, 5, 5}, {-1, 300, 100, 99, 255, 0}};
    RGB888Image src(3, 256 + 19);
    for (std::int64_t i = 0; i < src.NrPixels(); ++i) {
        auto& p = src.GetFirstPixelPtr()[i];
        p = RGB888Pixel(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 7 + 3), static_cast<std::uint8_t>(255 - i));
        p.pad = static_cast<std::uint8_t>(i * 13);
    }
    auto holds = [](int low, int high, int v) {
        const auto lo = static_cast<std::uint8_t>(low), hi = static_cast<std::uint8_t>(high);
        return lo <= hi ? lo <= v && v <= hi : v <= hi || v >= lo;
    };
    for (const Ranges& r : cases) {
        TypeParam dest;
        Threshold3Channels(src, dest, r.low1, r.high1, r.low2, r.high2, r.low3, r.high3);
        for (std::int64_t i = 0; i < src.NrPixels(); ++i) {
            const auto& p = src.GetFirstPixelPtr()[i];
            const bool in = holds(r.low1, r.high1, p.first) && holds(r.low2, r.high2, p.second) &&
                            holds(r.low3, r.high3, p.third);
            ASSERT_EQ(dest.GetFirstPixelPtr()[i], static_cast<T>(in ? 1 : 0)) << r.low1 << " " << r.high1 << " at " << i;
        }
    }
}

TEST(Threshold3Channels, RangesAtTheChannelWidth) {
    // (low, high) on the first channel, the others open; value -> expected.
    struct Case {
        int low, high, value, expected;
    };
    const Case eightBit[] = {
        {200, 20, 255, 1}, {200, 20, 0, 1}, {200, 20, 20, 1}, {200, 20, 21, 0}, {200, 20, 199, 0}, {200, 20, 200, 1},
        {20, 20, 20, 1},   {20, 20, 19, 0}, {0, 300, 44, 1},   {0, 300, 45, 0},   {-1, 255, 254, 0}, {-1, 255, 255, 1},
    };
    for (const Case& c : eightBit) {
        const auto src = ColourRow<HSV888Image>({HSV888Pixel(static_cast<std::uint8_t>(c.value), 7, 7)});
        ByteImage dest;
        Threshold3Channels(src, dest, c.low, c.high, 0, 255, 0, 255);
        EXPECT_EQ(dest.PixelAt(0, 0), c.expected) << c.low << " " << c.high << " " << c.value;
    }
    const Case sixteenBit[] = {
        {-100, 100, -100, 1}, {-100, 100, 101, 0}, {1000, 2000, 1000, 1}, {100, -100, -101, 1},
        {100, -100, 0, 0},    {65535, 0, -1, 1},   {65535, 0, -2, 0},     {0, 32767, -1, 0},
    };
    for (const Case& c : sixteenBit) {
        const auto src = ColourRow<RGB161616Image>({RGB161616Pixel(7, static_cast<std::int16_t>(c.value), 7)});
        FloatImage dest;
        Threshold3Channels(src, dest, -32768, 32767, c.low, c.high, -32768, 32767);
        EXPECT_EQ(dest.PixelAt(0, 0), static_cast<float>(c.expected)) << c.low << " " << c.high << " " << c.value;
    }
}

TEST(Threshold3Channels, UninitialisedSourceLeavesTheResult) {
    YUV888Image src;
    Int16Image dest(2, 3);
    EXPECT_EQ(ErrorOf([&] { Threshold3Channels(src, dest, 0, 1, 0, 1, 0, 1); }),
              "[Threshold3Channels] image is not initialised");
    EXPECT_TRUE(dest.SameHeightWidth(2, 3));
}

TEST(ContrastStretch3Channels, OneTableRoundedInDouble) {
    // Range 50..150 onto 0..255: the factor 2.55 is taken first, so 100 gives 127 (50 x 2.55
    // is just below 127.5), 75 gives 64; the same value gives the same result in every channel.
    auto image = ColourRow<YUV888Image>({{50, 75, 100}, {150, 100, 75}});
    ContrastStretch3Channels(image, 0, 255);
    EXPECT_EQ(image.GetFirstPixelPtr()[0], YUV888Pixel(0, 64, 127));
    EXPECT_EQ(image.GetFirstPixelPtr()[1], YUV888Pixel(255, 127, 64));

    auto equal = ColourRow<HSV161616Image>({{-5, 300, 7}});
    ContrastStretch3Channels(equal, 100, 100);
    EXPECT_EQ(equal.GetFirstPixelPtr()[0], HSV161616Pixel(100, 100, 100));

    // 16-bit results keep their low 16 bits.
    auto wide = ColourRow<RGB161616Image>({{0, 1, 2}});
    ContrastStretch3Channels(wide, 0, 65536 + 10);
    EXPECT_EQ(wide.GetFirstPixelPtr()[0], RGB161616Pixel(0, 32773 - 65536, 10));
}

// Every byte value in every channel of an 888 image long enough for the vector path, with a
// few pixels after it; each channel against the plain formula (its low 8 bits), every fourth
// byte kept. Among the ranges: one that widens (the table lies on a line), one whose table lies
// on no line (its rounding ties fall on both sides) and results past the byte's range.
TEST(ContrastStretch3Channels, EveryByteValueAgainstThePlainFormula) {
    struct Case {
        int lowest, highest, low, high;
    };
    const Case cases[] = {{0, 255, 0, 255},  {30, 200, 0, 255},   {0, 255, 10, 245}, {7, 250, 40, 41},
                          {20, 200, 20, 219}, {0, 78, 0, 219},    {1, 157, 0, 219},  {100, 101, 0, 255},
                          {0, 255, -20, 300}, {60, 61, 255, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lowest << ".." << c.highest << " onto " << c.low << ".." << c.high);
        const int span = c.highest - c.lowest + 1;
        HSV888Image image(1, 3 * span + 5);
        for (int i = 0; i < image.GetWidth(); ++i) {
            auto& p = image.GetFirstPixelPtr()[i];
            p = HSV888Pixel(static_cast<std::uint8_t>(c.lowest + i % span), static_cast<std::uint8_t>(c.lowest + (i * 7) % span),
                            static_cast<std::uint8_t>(c.highest - i % span));
            p.pad = static_cast<std::uint8_t>(i * 13);
        }
        const HSV888Image before = image;
        ContrastStretch3Channels(image, c.low, c.high);
        const double step = double(c.high - c.low) / double(c.highest - c.lowest);
        auto stretched = [&](int v) {
            return static_cast<std::uint8_t>(static_cast<int>(double(v - c.lowest) * step + 0.5 + double(c.low)));
        };
        for (int i = 0; i < image.GetWidth(); ++i) {
            const auto& was = before.GetFirstPixelPtr()[i];
            const auto& now = image.GetFirstPixelPtr()[i];
            ASSERT_EQ(now.first, stretched(was.first)) << i;
            ASSERT_EQ(now.second, stretched(was.second)) << i;
            ASSERT_EQ(now.third, stretched(was.third)) << i;
            ASSERT_EQ(now.pad, was.pad) << i;
        }
    }
}

TEST(ContrastStretchLUT1Channel, OnlyTheChosenChannelChanges) {
    auto image = ColourRow<RGB888Image>({{1, 10, 200}, {2, 20, 100}, {3, 30, 0}});
    image.GetFirstPixelPtr()[0].pad = 77;
    ContrastStretchLUT1Channel(image, 1, 0, 255);
    EXPECT_EQ(image.GetFirstPixelPtr()[0], RGB888Pixel(1, 0, 200));
    EXPECT_EQ(image.GetFirstPixelPtr()[1], RGB888Pixel(2, 128, 100));
    EXPECT_EQ(image.GetFirstPixelPtr()[2], RGB888Pixel(3, 255, 0));
    EXPECT_EQ(image.GetFirstPixelPtr()[0].pad, 77);

    // A falling map on a 16-bit channel, bounds taken at 16 bits.
    auto wide = ColourRow<HSV161616Image>({{-300, 5, 6}, {100, 5, 6}});
    ContrastStretchLUT1Channel(wide, 0, 1000, 65536 + 10);
    EXPECT_EQ(wide.GetFirstPixelPtr()[0], HSV161616Pixel(1000, 5, 6));
    EXPECT_EQ(wide.GetFirstPixelPtr()[1], HSV161616Pixel(10, 5, 6));

    // One value in the channel: nothing changes.
    auto flat = ColourRow<YUV888Image>({{9, 4, 1}, {9, 5, 2}});
    ContrastStretchLUT1Channel(flat, 0, 0, 255);
    EXPECT_EQ(flat.GetFirstPixelPtr()[1], YUV888Pixel(9, 5, 2));
}

TEST(ContrastStretchLUT1Channel, RefusalsComeFromTheExtraction) {
    auto image = ColourRow<RGB888Image>({{1, 10, 200}, {2, 20, 100}});
    for (int chanNr : {3, -1})
        EXPECT_EQ(ErrorOf([&] { ContrastStretchLUT1Channel(image, chanNr, 0, 255); }),
                  "[Extract1Channels] chanNr must be in range [0..2]");
    EXPECT_EQ(image.GetFirstPixelPtr()[1], RGB888Pixel(2, 20, 100));
    RGB161616Image empty;
    EXPECT_EQ(ErrorOf([&] { ContrastStretchLUT1Channel(empty, 0, 0, 255); }),
              "[Extract1Channels] image is not initialised");
}
