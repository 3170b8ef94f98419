/*
 * Draws barcodes as images and reads them back through IdentifyBarCode, for four pixel types.
 * DrawnSymbols supplies widths, type, count and expected text; DrawBarcode turns the widths into
 * an image in a given style, and ReadDrawn reads that image with the check on. One test uses sharp
 * edges, one blurred edges. The last test looks at the encoders' pattern tables themselves, since
 * a wrong table could otherwise agree with an equally wrong reader.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ops/barcode/identify_barcode.h"
#include "tests/ops/barcode/barcode_drawing.h"

using namespace QZ_Korvcore_V3;
using namespace barcode_test;

namespace {
template <class Img>
class DrawnBarcodeTest : public ::testing::Test {};
using DrawnBarcodeClasses = ::testing::Types<ByteImage, Int8Image, Int16Image, Int32Image>;
TYPED_TEST_SUITE(DrawnBarcodeTest, DrawnBarcodeClasses);

struct DrawnSymbol {
    const char* label;
    BarCodeType type;
    Widths widths;
    // 0 leaves the count open. A count given for Code 39 or 2 of 5 includes the check character,
    // as in "KORV 39" plus one, which is 8.
    int nrOfChars;
    std::string text;
};

std::string WithEanCheck(const std::string& data) { return data + Mod10CheckDigit(data); }

std::vector<DrawnSymbol> DrawnSymbols() {
    const std::string ean13 = WithEanCheck("400638133393");
    const std::string upcA = WithEanCheck("003600029145");
    const std::string book = WithEanCheck("978316148410");
    const std::string ean8 = WithEanCheck("9638507");
    const std::string itf = WithEanCheck("1234567");
    const std::string std25 = WithEanCheck("80514");
    const std::string c39 = std::string("KORV 39") + Code39CheckChar("KORV 39");
    // The Code 39 check character is made from the characters as encoded, "+H+I$A-", and not from
    // the translated text. It stays in the text, whereas Code 128 leaves its own out. {105, 12,
    // 100, 33} starts in set C, where 12 gives two digits, and 100 switches to set B for the "A":
    // three symbol characters and three letters.
    return {
        {"code 39", BarCodeType::CODE_39, EncodeCode39(c39), 8, c39},
        {"code 39 wide 3", BarCodeType::USD_3, EncodeCode39(c39, 3.0, 2.0), 0, c39},
        {"code 39 full ascii", BarCodeType::CODE_39, EncodeCode39("+H+I$A-" + std::string(1, Code39CheckChar("+H+I$A-"))), 0,
         "hi<SOH>-" + std::string(1, Code39CheckChar("+H+I$A-"))},
        {"code 128 B", BarCodeType::CODE_128, EncodeCode128({104, 33, 66}), 2, "Ab"},
        {"code 128 C to B", BarCodeType::CODE_128, EncodeCode128({105, 12, 100, 33}), 3, "12A"},
        {"code 128 A controls", BarCodeType::CODE_128, EncodeCode128({103, 33, 77, 98, 16}), 0, "A<CR><SHIFT>0"},
        {"ean 13", BarCodeType::EAN_13, EncodeEan13(ean13), 0, ean13},
        {"upc a", BarCodeType::UPC_A, EncodeEan13(upcA), 0, upcA},
        {"bookland", BarCodeType::Bookland, EncodeEan13(book), 0, book},
        {"ean 8", BarCodeType::EAN_8, EncodeEan8(ean8), 0, ean8},
        {"upc e", BarCodeType::UPC_E, EncodeUpcE(0, "123456", 5), 0, "01234565"},
        {"upc e system 1", BarCodeType::UPC_E, EncodeUpcE(1, "654321", 4), 0, "16543214"},
        {"interleaved", BarCodeType::Interleaved_2of5, EncodeInterleaved2of5(itf), 8, itf},
        {"standard", BarCodeType::Standard_2of5, EncodeStandard2of5(std25), 6, std25},
        {"industrial, count from the symbol", BarCodeType::Industrial_2of5, EncodeStandard2of5(std25, 2.0), 0, std25},
    };
}

template <class Img>
BarCodeRes ReadDrawn(const Img& img, const DrawnSymbol& s, BarCodeScanDir dir, std::string& text) {
    // A line distance of 1 lets every row take part in the profile.
    return IdentifyBarCode(img, s.type, text, s.nrOfChars, 1, dir, BarCodeCheck::Check);
}
}  // namespace

// Every symbology at 1 to 4 pixels per module, sharp and with noise rows, in both directions.
TYPED_TEST(DrawnBarcodeTest, ReadsEverySymbologyAtEveryModuleWidth) {
    for (const DrawnSymbol& s : DrawnSymbols()) {
        for (double px : {1.0, 2.0, 3.0, 4.0}) {
            for (bool noise : {false, true}) {
                for (bool mirrored : {false, true}) {
                    DrawStyle style;
                    style.modulePixels = px;
                    style.noise = noise;
                    style.mirrored = mirrored;
                    style.height = 9;
                    const auto img = DrawBarcode<TypeParam>(s.widths, style);
                    // If a read reported success without writing the text, this word would remain
                    // and fail the comparison.
                    std::string text = "unchanged";
                    const auto dir = mirrored ? BarCodeScanDir::ReversedScanDir : BarCodeScanDir::NormalScanDir;
                    EXPECT_EQ(ReadDrawn(img, s, dir, text), BarCodeRes::BarCodeIdentified)
                        << s.label << " px " << px << " noise " << noise << " mirrored " << mirrored;
                    EXPECT_EQ(text, s.text) << s.label << " px " << px;
                    text.clear();
                    // This read is not told which way the symbol lies and must reach the same text
                    // from either side.
                    EXPECT_EQ(ReadDrawn(img, s, BarCodeScanDir::BothScanDirs, text), BarCodeRes::BarCodeIdentified)
                        << s.label << " both, px " << px << " mirrored " << mirrored;
                    EXPECT_EQ(text, s.text) << s.label;
                }
            }
        }
    }
}

// Blurred edges at sub-pixel offsets make the widths of one element differ between rows; the
// averaged profile still reads. Whole and half-pixel module widths from 2 to 4.
TYPED_TEST(DrawnBarcodeTest, ReadsBlurredSymbolsAveragedOverRows) {
    for (const DrawnSymbol& s : DrawnSymbols()) {
        // At 2.5 pixels per module an element of one module cannot cover a whole number of pixels,
        // so its true width appears only in the mean over the rows.
        for (double px : {2.0, 2.5, 3.0, 3.5, 4.0}) {
            for (bool mirrored : {false, true}) {
                DrawStyle style;
                style.modulePixels = px;
                style.blur = true;
                style.noise = true;
                style.mirrored = mirrored;
                style.height = 22;
                const auto img = DrawBarcode<TypeParam>(s.widths, style);
                std::string text;
                EXPECT_EQ(ReadDrawn(img, s, BarCodeScanDir::BothScanDirs, text), BarCodeRes::BarCodeIdentified)
                    << s.label << " px " << px << " mirrored " << mirrored;
                EXPECT_EQ(text, s.text) << s.label << " px " << px;
            }
        }
    }
}

// The encoders' tables have the shape of their symbologies, so the reads above test the reader
// against real patterns.
TEST(BarcodeDrawingTables, HaveTheShapeOfTheirSymbologies) {
    for (std::uint16_t mask : kCode39Wide) {
        EXPECT_EQ(__builtin_popcount(mask), 3) << mask;
        // 0x0AA selects bits 1, 3, 5 and 7, the four spaces among the nine elements, from
        // whichever end the mask is counted. The three wide elements are thus two bars and one
        // space, or three spaces.
        EXPECT_EQ(__builtin_popcount(mask & 0x0AA) == 3 || __builtin_popcount(mask & 0x0AA) == 1, true) << mask;
    }
    for (std::string_view c : kCode128) {
        int modules = 0, bars = 0;
        for (std::size_t e = 0; e < c.size(); ++e) {
            modules += c[e] - '0';
            if (e % 2 == 0) bars += c[e] - '0';
        }
        // The stop pattern has 13 modules and so cannot be an entry of this table.
        EXPECT_EQ(modules, 11) << c;
        EXPECT_EQ(bars % 2, 0) << c;
    }
    for (std::string_view d : kEanSetA) {
        int bars = 0;
        // A left-hand digit begins with a space, so its bars are elements 1 and 3. Their odd sum
        // is what separates this set from the even one.
        for (std::size_t e = 1; e < 4; e += 2) bars += d[e] - '0';
        EXPECT_EQ(d[0] + d[1] + d[2] + d[3] - 4 * '0', 7) << d;
        EXPECT_EQ(bars % 2, 1) << d;
    }
    // Exactly two of the five elements are wide, which gives 10 patterns for the 10 digits.
    for (std::string_view p : kTwoOf5) EXPECT_EQ(std::count(p.begin(), p.end(), '1'), 2) << p;
}
