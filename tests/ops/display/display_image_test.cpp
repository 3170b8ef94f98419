/*
 * Checks the bitmap that the display functions leave on the clipboard, byte by byte. A test hands
 * pixels to ByteImageToClipboard, RGB888ImageToClipboard or DisplayImage, then fetches the result
 * with ClipboardBitmap and splits it into a 40-byte header, a palette for 8-bit images, and the
 * rows. The clipboard is shared state, so a bitmap has to be read before the next display call
 * replaces it. The DisplayImage tests add the step from pixel type and LUT to displayed bytes.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "ops/colour/color_space_conversion.h"
#include "ops/convert/ord_rgb_conversion.h"
#include "ops/display/display_clipboard.h"
#include "ops/display/display_image.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::Row;

namespace {
using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kHeader = 40;
constexpr std::size_t kPalette = 1024;

// Builds a little-endian number by starting at the highest byte and shifting, so the bytes 5, 1
// read as (1 << 8) | 5 = 261.
std::uint32_t LE(const Bytes& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + i];
    return v;
}

struct Header {
    std::uint32_t size, width, height, planes, bitCount, compression, imageSize, xRes, yRes, used, important;
};
Header ReadHeader(const Bytes& b) {
    // planes and bitCount take two bytes apiece and the other nine fields four: 2 x 2 + 9 x 4 =
    // 40, the header size.
    return {LE(b, 0, 4),  LE(b, 4, 4),  LE(b, 8, 4),  LE(b, 12, 2), LE(b, 14, 2), LE(b, 16, 4),
            LE(b, 20, 4), LE(b, 24, 4), LE(b, 28, 4), LE(b, 32, 4), LE(b, 36, 4)};
}

// Palette entry i as (red, green, blue); the fourth byte must be 0.
std::array<int, 3> Entry(const Bytes& b, int i) {
    // Entries are four bytes long and stored blue first, so entry 1 starts at 44 and has its red
    // byte at 46.
    const std::size_t at = kHeader + 4 * i;
    EXPECT_EQ(b[at + 3], 0);
    return {b[at + 2], b[at + 1], b[at]};
}

Bytes Rows(const Bytes& b, std::size_t headerAndPalette) { return Bytes(b.begin() + headerAndPalette, b.end()); }

std::array<int, 3> kWhite = {255, 255, 255}, kBlack = {0, 0, 0}, kRed = {255, 0, 0}, kGreen = {0, 255, 0},
                   kBlue = {0, 0, 255};
}  // namespace

TEST(ByteImageToClipboard, HeaderAndRowsBottomUpPaddedToFourBytes) {
    const unsigned char pixels[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};  // 2 rows of 5
    ByteImageToClipboard(DisplayLUT::Stretch, 2, 5, pixels);
    const Bytes b = ClipboardBitmap();
    ASSERT_EQ(b.size(), kHeader + kPalette + 2 * 8);
    const Header h = ReadHeader(b);
    EXPECT_EQ(h.size, 40u);
    EXPECT_EQ(h.width, 5u);
    EXPECT_EQ(h.height, 2u);
    EXPECT_EQ(h.planes, 1u);
    EXPECT_EQ(h.bitCount, 8u);
    EXPECT_EQ(h.compression, 0u);
    EXPECT_EQ(h.imageSize + h.xRes + h.yRes + h.important, 0u);
    EXPECT_EQ(h.used, 256u);
    // The second source row comes first, since a positive height means the rows are stored from
    // the bottom up. The zeros fill 5 bytes up to 8, the next multiple of four.
    EXPECT_EQ(Rows(b, kHeader + kPalette), (Bytes{6, 7, 8, 9, 10, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0}));
}

TEST(ByteImageToClipboard, PalettePerLUT) {
    const unsigned char pixel[] = {0};
    // With these five LUTs the byte is already the grey level to show, so palette entry i has to
    // be the grey (i, i, i).
    for (const DisplayLUT lut : {DisplayLUT::Default, DisplayLUT::Stretch, DisplayLUT::Clip, DisplayLUT::FloatLinear, DisplayLUT::FloatLog}) {
        ByteImageToClipboard(lut, 1, 1, pixel);
        const Bytes b = ClipboardBitmap();
        for (int i = 0; i < 256; ++i) EXPECT_EQ(Entry(b, i), (std::array<int, 3>{i, i, i})) << lut;
    }

    ByteImageToClipboard(DisplayLUT::Binary, 1, 1, pixel);
    Bytes b = ClipboardBitmap();
    EXPECT_EQ(Entry(b, 0), kWhite);
    for (int i = 1; i < 256; ++i) EXPECT_EQ(Entry(b, i), kBlack);

    // From entry 1 on the colours repeat in threes: (i - 1) mod 3 picks red, green or blue, so
    // entry 254 has 253 mod 3 = 1 and is green.
    ByteImageToClipboard(DisplayLUT::Labelled, 1, 1, pixel);
    b = ClipboardBitmap();
    EXPECT_EQ(Entry(b, 0), kWhite);
    EXPECT_EQ(Entry(b, 1), kRed);
    EXPECT_EQ(Entry(b, 2), kGreen);
    EXPECT_EQ(Entry(b, 3), kBlue);
    EXPECT_EQ(Entry(b, 4), kRed);
    EXPECT_EQ(Entry(b, 254), kGreen);
    EXPECT_EQ(Entry(b, 255), kBlue);
}

TEST(ByteImageToClipboard, UnknownLUTLeavesThePaletteUnset) {
    const unsigned char pixel[] = {9};
    ::testing::internal::CaptureStderr();
    // The unknown LUT is reported on stderr, yet the bitmap still arrives, with a zero palette and
    // the pixel byte 9 in place.
    ByteImageToClipboard(static_cast<DisplayLUT>(7), 1, 1, pixel);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Korvsys fatal error: [DisplayPic::SetBmiColors] Unknown LUT\n");
    const Bytes b = ClipboardBitmap();
    ASSERT_EQ(b.size(), kHeader + kPalette + 4);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(Entry(b, i), kBlack);
    EXPECT_EQ(b[kHeader + kPalette], 9);
}

TEST(ByteImageToClipboard, ImpossibleSizeIsReportedAndKeepsTheClipboard) {
    const unsigned char pixel[] = {1};
    // A good bitmap is placed first, so the comparison at the end shows that the failed call
    // neither cleared nor replaced it.
    ByteImageToClipboard(DisplayLUT::Binary, 1, 1, pixel);
    const Bytes before = ClipboardBitmap();
    ::testing::internal::CaptureStderr();
    ByteImageToClipboard(DisplayLUT::Binary, -1, 5, pixel);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Korvsys fatal error: [DisplayImage] GlobalAlloc failed\n");
    EXPECT_EQ(ClipboardBitmap(), before);
}

TEST(RGB888ImageToClipboard, TwentyFourBitRowsOfBlueGreenRed) {
    const RGB888Pixel pixels[] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 14, 15}, {16, 17, 18}};
    RGB888ImageToClipboard(2, 3, pixels);
    const Bytes b = ClipboardBitmap();
    // Three pixels take 9 bytes, padded to 12; with no palette the rows follow the header
    // directly.
    ASSERT_EQ(b.size(), kHeader + 2 * 12);
    const Header h = ReadHeader(b);
    EXPECT_EQ(h.size, 40u);
    EXPECT_EQ(h.width, 3u);
    EXPECT_EQ(h.height, 2u);
    EXPECT_EQ(h.bitCount, 24u);
    EXPECT_EQ(h.used, 0u);
    EXPECT_EQ(Rows(b, kHeader),
              (Bytes{12, 11, 10, 15, 14, 13, 18, 17, 16, 0, 0, 0, 3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0}));
}

TEST(DisplayImage, GreyImagesGoThroughTheirLUT) {
    // Binary passes 0 and 1 through as palette indexes, and the palette makes them white and
    // black. The last 0 in the row is padding.
    DisplayImage(Row<Int16Image>({0, 1, 1}), DisplayLUT::Binary);
    Bytes b = ClipboardBitmap();
    EXPECT_EQ(ReadHeader(b).bitCount, 8u);
    EXPECT_EQ(Entry(b, 0), kWhite);
    EXPECT_EQ(Entry(b, 1), kBlack);
    EXPECT_EQ(Rows(b, kHeader + kPalette), (Bytes{0, 1, 1, 0}));

    DisplayImage(Row<Int16Image>({0, 1, 1}), DisplayLUT::Stretch);
    b = ClipboardBitmap();
    EXPECT_EQ(Entry(b, 1), (std::array<int, 3>{1, 1, 1}));
    EXPECT_EQ(Rows(b, kHeader + kPalette), (Bytes{0, 255, 255, 0}));

    DisplayImage(Row<DoubleImage>({2.0, 2.0}), DisplayLUT::FloatLog);
    EXPECT_EQ(Rows(ClipboardBitmap(), kHeader + kPalette), (Bytes{127, 127, 0, 0}));
}

// Each colour type reaches the bitmap as the RGB888 image of its own conversions.
TEST(DisplayImage, ColourImagesAsTheirRGB888Form) {
    // Reads the current clipboard, so it must run after the DisplayImage call it checks. A failed
    // ASSERT leaves just this lambda, and the remaining colour types are still tried.
    auto expectBitmapOf = [](const RGB888Image& rgb) {
        const Bytes b = ClipboardBitmap();
        ASSERT_EQ(b.size(), kHeader + 4);
        EXPECT_EQ(ReadHeader(b).bitCount, 24u);
        const RGB888Pixel p = rgb.GetFirstPixelPtr()[0];
        EXPECT_EQ(Rows(b, kHeader), (Bytes{p.third, p.second, p.first, 0}));
    };
    RGB888Image rgb = Row<RGB888Image>({{200, 100, 50}});
    DisplayImage(rgb, DisplayLUT::Labelled);
    expectBitmapOf(rgb);

    DisplayImage(Row<RGB161616Image>({{300, -1, 50}}), DisplayLUT::Default);
    expectBitmapOf(Row<RGB888Image>({{44, 255, 50}}));  // low 8 bits of each channel

    const auto hsv = Row<HSV888Image>({{30, 200, 180}});
    ConvertHSV888ToRGB888Image(hsv, rgb);
    DisplayImage(hsv, DisplayLUT::Default);
    expectBitmapOf(rgb);

    const auto yuv = Row<YUV888Image>({{120, 90, 160}});
    ConvertYUV888ToRGB888Image(yuv, rgb);
    DisplayImage(yuv, DisplayLUT::Default);
    expectBitmapOf(rgb);

    // The 16-bit channels are first narrowed to 8 bits and then converted. The order matters
    // because 4000 and 20000 do not fit in a byte.
    const auto hsv16 = Row<HSV161616Image>({{4000, 20000, 180}});
    HSV888Image hsv8;
    ConvertHSV161616To888Image(hsv16, hsv8);
    ConvertHSV888ToRGB888Image(hsv8, rgb);
    DisplayImage(hsv16, DisplayLUT::Default);
    expectBitmapOf(rgb);

    const auto yuv16 = Row<YUV161616Image>({{120, 90, 160}});
    DisplayImage(yuv16, DisplayLUT::Default);
    expectBitmapOf(rgb = [&] {
        YUV888Image yuv8;
        ConvertYUV161616To888Image(yuv16, yuv8);
        RGB888Image out;
        ConvertYUV888ToRGB888Image(yuv8, out);
        return out;
    }());
}

TEST(DisplayImage, UninitialisedImage) {
    EXPECT_EQ(ErrorOf([] { DisplayImage(FloatImage(), DisplayLUT::Default); }), "[DisplayImage] image is not initialised");
    EXPECT_EQ(ErrorOf([] { DisplayImage(HSV888Image(), DisplayLUT::Default); }), "[DisplayImage] image is not initialised");
}
