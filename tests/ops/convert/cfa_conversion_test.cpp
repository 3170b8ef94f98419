/*
 * Checks the conversion of single-channel colour-filter samples to RGB images against a slow,
 * direct restatement of its rule. FilterAt gives the colour of a position, Reference builds on it
 * to compute one pixel, and ExpectMatchesReference compares a whole converted image with that.
 * Further tests pin down by hand what a comparison of images could blur: corners, rounding,
 * narrowing to 8 bits, the fourth byte, the destination's size and the refusals. The last two
 * cover the pattern seen from a shifted origin and the text form of the pattern type.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "ops/convert/cfa_conversion.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::Text;

namespace {

// The filter colour (0 red, 1 green, 2 blue) at column x, row y of each placement.
int FilterAt(CFAType cfa, int x, int y) {
    // Indexed by the numeric value of the enum, then by row and column parity, so the order of the
    // entries must follow the enum: entry 3 is BayerRG, as the Words test confirms. The bit test
    // also gives 0 or 1 for negative coordinates.
    static const char* kRows[4][2] = {{"GB", "RG"}, {"GR", "BG"}, {"BG", "GR"}, {"RG", "GB"}};
    const char c = kRows[static_cast<int>(cfa)][y & 1][x & 1];
    return c == 'R' ? 0 : c == 'G' ? 1 : 2;
}

// The demosaicing as defined, pixel by pixel: the own sample, and for each other colour the
// mean of the samples of that colour among the eight neighbours inside the image.
template <class T>
std::vector<long long> Reference(const IntImage<T>& src, CFAType cfa, int x, int y) {
    std::vector<long long> rgb(3);
    const int own = FilterAt(cfa, x, y);
    for (int colour = 0; colour < 3; ++colour) {
        // A green pixel keeps its own sample; its diagonal green neighbours are not averaged in.
        if (colour == own) {
            rgb[colour] = src.PixelAt(x, y);
            continue;
        }
        long long sum = 0, count = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                // Neighbours outside the image are dropped, not mirrored or clamped, so border
                // pixels average fewer samples.
                if ((dx || dy) && nx >= 0 && ny >= 0 && nx < src.GetWidth() && ny < src.GetHeight() &&
                    FilterAt(cfa, nx, ny) == colour) {
                    sum += src.PixelAt(nx, ny);
                    ++count;
                }
            }
        // count cannot be zero from 2 x 2 pixels up, since even a corner then has the other three
        // cells of a 2 x 2 block as neighbours, and these hold both missing colours. The division
        // truncates toward zero, which matters for negative sums.
        rgb[colour] = sum / count;
    }
    return rgb;
}

// P's channel may be narrower than T: the reference is computed in long long and cut down only at
// the end, so the conversion must average first and narrow afterwards.
template <class T, class P>
void ExpectMatchesReference(const IntImage<T>& src, CFAType cfa) {
    ColorImage<P> dest;
    ConvertCFAToRGBImage(src, dest, cfa);
    ASSERT_TRUE(dest.SameHeightWidth(src));
    using C = typename P::Channel;
    for (int y = 0; y < src.GetHeight(); ++y)
        for (int x = 0; x < src.GetWidth(); ++x) {
            const auto ref = Reference(src, cfa, x, y);
            const P expected(static_cast<C>(ref[0]), static_cast<C>(ref[1]), static_cast<C>(ref[2]));
            // The text shows the three colour channels; the fourth byte has its own test below. A
            // failed ASSERT leaves only this helper, so the caller goes on with its next
            // combination.
            ASSERT_EQ(Text(dest.PixelAt(x, y)), Text(expected)) << "cfa " << cfa << " at " << x << "," << y;
        }
}

const CFAType kAllCFA[] = {CFAType::BayerGB, CFAType::BayerGR, CFAType::BayerBG, CFAType::BayerRG};

}  // namespace

TEST(ConvertCFAToRGBImage, MatchesTheDefinitionForEveryPatternAndSize) {
    // Odd and even heights and widths, so the last row and column fall on both parities of the
    // pattern.
    const std::pair<int, int> sizes[] = {{3, 3}, {4, 4}, {3, 6}, {7, 4}, {5, 8}, {9, 9}};
    for (auto [h, w] : sizes) {
        Int16Image samples(h, w);
        ByteImage bytes(h, w);
        for (int i = 0; i < h * w; ++i) {
            // Values from -600 to 600: negative sums exercise the truncation, and most values do
            // not fit the 8-bit result.
            samples.GetFirstPixelPtr()[i] = static_cast<short>((i * 7919) % 1201 - 600);
            bytes.GetFirstPixelPtr()[i] = static_cast<unsigned char>((i * 131) % 256);
        }
        for (CFAType cfa : kAllCFA) {
            ExpectMatchesReference<short, RGB161616Pixel>(samples, cfa);
            ExpectMatchesReference<short, RGB888Pixel>(samples, cfa);
            ExpectMatchesReference<unsigned char, RGB888Pixel>(bytes, cfa);
        }
    }
}

TEST(ConvertCFAToRGBImage, UniformSamplesGiveGrey) {
    for (CFAType cfa : kAllCFA) {
        Int32Image src(5, 4);
        // A mean of equal samples is that sample however many neighbours there are, so borders
        // must give 300 too.
        for (int i = 0; i < 20; ++i) src.GetFirstPixelPtr()[i] = 300;
        RGB888Image rgb8;
        RGB161616Image rgb16;
        ConvertCFAToRGBImage(src, rgb8, cfa);
        ConvertCFAToRGBImage(src, rgb16, cfa);
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(Text(rgb8.GetFirstPixelPtr()[i]), "(44,44,44)");  // low 8 bits of 300
            EXPECT_EQ(Text(rgb16.GetFirstPixelPtr()[i]), "(300,300,300)");
        }
    }
}

TEST(ConvertCFAToRGBImage, BayerRGCorners) {
    ByteImage src(4, 4);
    // Row by row 10 to 160, so each sample names its position: (2, 2) holds 110, (3, 2) holds 120
    // and (2, 3) holds 150.
    for (int i = 0; i < 16; ++i) src.GetFirstPixelPtr()[i] = static_cast<unsigned char>(10 * (i + 1));
    RGB888Image dest;
    ConvertCFAToRGBImage(src, dest, CFAType::BayerRG);
    // (0, 0) is red: G from E and S, B from SE.
    EXPECT_EQ(Text(dest.PixelAt(0, 0)), Text(RGB888Pixel(10, (20 + 50) / 2, 60)));
    // (3, 3) is blue: R from NW, G from W and N.
    EXPECT_EQ(Text(dest.PixelAt(3, 3)), Text(RGB888Pixel(110, (150 + 120) / 2, 160)));
}

TEST(ConvertCFAToRGBImage, MeansTruncateTowardZeroAndKeepLowBits) {
    Int8Image src(3, 3);
    src.PixelAt(0, 0) = -3;  // W of the green pixel (1, 0) in the red top row
    RGB161616Image rgb16;
    RGB888Image rgb8;
    ConvertCFAToRGBImage(src, rgb16, CFAType::BayerRG);
    ConvertCFAToRGBImage(src, rgb8, CFAType::BayerRG);
    // The red neighbours are -3 and, at (2, 0), 0: -3 / 2 gives -1, where rounding down would give
    // -2. Kept to 8 bits, -1 reads as 255.
    EXPECT_EQ(rgb16.PixelAt(1, 0).first, -1);
    EXPECT_EQ(rgb8.PixelAt(1, 0).first, 255);
}

TEST(ConvertCFAToRGBImage, DestinationSizeAndFourthByte) {
    ByteImage src(3, 4);
    RGB888Image dest(3, 4);  // same size: the old buffer is kept
    // A nonzero mark, so a fourth byte the conversion failed to write would show up in the reused
    // buffer.
    for (std::int64_t i = 0; i < dest.NrPixels(); ++i) dest.GetFirstPixelPtr()[i].pad = 0xCD;
    ConvertCFAToRGBImage(src, dest, CFAType::BayerGB);
    for (std::int64_t i = 0; i < dest.NrPixels(); ++i) EXPECT_EQ(dest.GetFirstPixelPtr()[i].pad, 0);
    RGB161616Image other(9, 9);
    ConvertCFAToRGBImage(src, other, CFAType::BayerGB);
    EXPECT_TRUE(other.SameHeightWidth(3, 4));
}

TEST(ConvertCFAToRGBImage, Errors) {
    RGB888Image dest(2, 2);
    EXPECT_EQ(ErrorOf([&] { ConvertCFAToRGBImage(ByteImage(), dest, CFAType::BayerRG); }),
              "[ConvertCFAToRGBImage] src is not initialised");
    // Five columns do not make up for two rows; the 5 x 2 image below tests the other side.
    EXPECT_EQ(ErrorOf([&] { ConvertCFAToRGBImage(ByteImage(2, 5), dest, CFAType::BayerRG); }),
              "[ConvertCFAToRGBImage] src image shoud have at least 3x3 pixels");
    EXPECT_EQ(ErrorOf([&] { ConvertCFAToRGBImage(Int32Image(5, 2), dest, CFAType::BayerRG); }),
              "[ConvertCFAToRGBImage] src image shoud have at least 3x3 pixels");
    // The refusals come before the destination is resized.
    EXPECT_TRUE(dest.SameHeightWidth(2, 2));
}

TEST(CFATypeROIConversion, AllSixteenCases) {
    // Columns: x even y even, x odd y even, x even y odd, x odd y odd.
    const CFAType table[4][4] = {
        {CFAType::BayerGB, CFAType::BayerBG, CFAType::BayerRG, CFAType::BayerGR},
        {CFAType::BayerGR, CFAType::BayerRG, CFAType::BayerBG, CFAType::BayerGB},
        {CFAType::BayerBG, CFAType::BayerGB, CFAType::BayerGR, CFAType::BayerRG},
        {CFAType::BayerRG, CFAType::BayerGR, CFAType::BayerGB, CFAType::BayerBG},
    };
    for (CFAType cfa : kAllCFA)
        for (int y = -3; y <= 4; ++y)
            for (int x = -3; x <= 4; ++x)
                EXPECT_EQ(CFATypeROIConversion(cfa, x, y), table[static_cast<int>(cfa)][(x & 1) + 2 * (y & 1)])
                    << cfa << " " << x << "," << y;
    // Dropping the first column of the rows GB, RG leaves BG, GR, which is BayerBG.
    EXPECT_EQ(CFATypeROIConversion(CFAType::BayerGB, 1, 0), CFAType::BayerBG);
    EXPECT_EQ(CFATypeROIConversion(CFAType::BayerRG, 1, 1), CFAType::BayerBG);
    EXPECT_EQ(CFATypeROIConversion(CFAType::BayerGR, -1, 0), CFAType::BayerRG);
}

TEST(CFAType, Words) {
    std::istringstream in("BayerRG bayerrg");
    // Starts at another value than the one read, so the check below proves that the extraction
    // stored something.
    CFAType cfa = CFAType::BayerGB;
    in >> cfa;
    EXPECT_EQ(cfa, CFAType::BayerRG);
    EXPECT_EQ(static_cast<int>(cfa), 3);
    // Names are case-sensitive: the lower-case word throws and also leaves the stream bad.
    EXPECT_THROW(in >> cfa, QZ_Util::Error);
    EXPECT_TRUE(in.bad());
    std::ostringstream out;
    out << CFAType(3);
    EXPECT_EQ(out.str(), "BayerRG");
}
