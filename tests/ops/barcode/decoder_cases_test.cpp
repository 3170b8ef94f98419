/*
 * Feeds the barcode decoders with element widths built by the encoders of the drawing header,
 * without an image in between. A symbol is a list of bar and space widths in modules, with the
 * bars at the even places. The tests cut such a list, change one element or scale the bars, and
 * ReadWidths hands it to IdentifyBarCodeProfile. Tables of cases compare the result code and the
 * text, which together show how far a decoder got. The last test calls TwoOf5Check directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ops/barcode/identify_barcode.h"
#include "ops/barcode/two_of_five.h"
#include "tests/ops/barcode/barcode_drawing.h"

using namespace QZ_Korvcore_V3;
using namespace barcode_test;

namespace {
struct ProfileRead {
    BarCodeRes res;
    std::string text;
};

ProfileRead ReadWidths(BarCodeType type, Widths w, int nrOfChars = 0, BarCodeCheck check = BarCodeCheck::Check,
                       BarCodeScanDir dir = BarCodeScanDir::NormalScanDir, double scale = 10) {
    for (double& v : w) v *= scale;
    // The text starts as "x", so a case that expects "x" shows that the reader returned before it
    // touched the text, while "" shows that it was cleared first.
    ProfileRead r{BarCodeRes::BarCodeIdentified, "x"};
    r.res = IdentifyBarCodeProfile(w, type, r.text, nrOfChars, dir, check);
    return r;
}

// Element i of w (in modules) set to m modules.
Widths WithElement(Widths w, std::size_t i, double m) {
    w[i] = m;
    return w;
}
// Bars (even elements) scaled by f against the spaces.
Widths BarsScaled(Widths w, double f) {
    // Element 0 is a bar, so the step of 2 leaves the spaces alone: with f = 0.7 a bar of 2
    // modules becomes 1.4 beside a space that is still 1.
    for (std::size_t i = 0; i < w.size(); i += 2) w[i] *= f;
    return w;
}
Widths FirstElements(const Widths& w, std::size_t n) { return Widths(w.begin(), w.begin() + static_cast<long>(n)); }

// This digit also suits the 2 of 5 tests, because their data have an odd number of digits:
// weighting from the left and from the right then puts the 3 on the same digits.
std::string EanWith(const std::string& data) { return data + Mod10CheckDigit(data); }

// A Code 128 symbol character pattern that is not in the table.
std::string UnknownCode128Widths() {
    // Five widths are tried and the sixth follows from the sum of 11 modules. The first set in
    // range is 1, 1, 1, 1, 3, 4; its bars add up to 1 + 1 + 3 = 5, while the table's patterns have
    // even bar sums, so this one is returned.
    for (int a = 1; a <= 4; ++a)
        for (int b = 1; b <= 4; ++b)
            for (int c = 1; c <= 4; ++c)
                for (int d = 1; d <= 4; ++d)
                    for (int e = 1; e <= 4; ++e) {
                        const int f = 11 - a - b - c - d - e;
                        if (f < 1 || f > 4) continue;
                        const std::string s{char('0' + a), char('0' + b), char('0' + c),
                                            char('0' + d), char('0' + e), char('0' + f)};
                        if (std::find(kCode128.begin(), kCode128.end(), s) == kCode128.end()) return s;
                    }
    // Reached only if the table held every candidate; the caller asserts a length of 6 before it
    // indexes the string.
    return {};
}
}  // namespace

// A symbol whose data were changed after the check character was made: CheckError with the full
// text; without the check the same text reads.
TEST(BarcodeDecoders, EveryCheckFailureKeepsItsText) {
    const std::string ean13 = EanWith("400638133393");
    const std::string ean8 = EanWith("9638507");
    const std::string itf = EanWith("1234567");
    const std::string s25 = EanWith("80514");
    // Steps the last character to the next digit, with 9 going round to 0, so the result stays a
    // digit and differs from the right one. The string must not be empty.
    auto lastChanged = [](std::string s) {
        s.back() = s.back() == '9' ? '0' : static_cast<char>(s.back() + 1);
        return s;
    };
    struct Case {
        const char* label;
        BarCodeType type;
        Widths widths;
        int nrOfChars;
        std::string text;
    };
    // For Code 128 the right check value is (104 + 1 * 33 + 2 * 66) mod 103 = 63, and 64 is
    // encoded. In the full ASCII case the text is expected in translated form, "+A" as "a",
    // although the check fails.
    const Case cases[] = {
        {"code 39", BarCodeType::CODE_39, EncodeCode39("KORV 39X"), 8, "KORV 39X"},
        {"code 39 full ascii", BarCodeType::USD_3, EncodeCode39("+A1"), 0, "a1"},
        {"code 128", BarCodeType::CODE_128, EncodeCode128({104, 33, 66}, 64), 2, "Ab"},
        {"ean 13", BarCodeType::EAN_13, EncodeEan13(lastChanged(ean13)), 0, lastChanged(ean13)},
        {"upc a", BarCodeType::UPC_A, EncodeEan13(lastChanged(EanWith("003600029145"))), 0,
         lastChanged(EanWith("003600029145"))},
        {"bookland", BarCodeType::Bookland, EncodeEan13("9783161484101"), 0, "9783161484101"},
        {"ean 8", BarCodeType::EAN_8, EncodeEan8(lastChanged(ean8)), 0, lastChanged(ean8)},
        {"interleaved", BarCodeType::Interleaved_2of5, EncodeInterleaved2of5(lastChanged(itf)), 8, lastChanged(itf)},
        {"standard", BarCodeType::Standard_2of5, EncodeStandard2of5(lastChanged(s25)), 0, lastChanged(s25)},
    };
    for (const Case& c : cases) {
        // CheckError, and not a decode error, shows that the characters were read and only the
        // comparison failed.
        const ProfileRead checked = ReadWidths(c.type, c.widths, c.nrOfChars);
        EXPECT_EQ(checked.res, BarCodeRes::CheckError) << c.label;
        EXPECT_EQ(checked.text, c.text) << c.label;
        const ProfileRead unchecked = ReadWidths(c.type, c.widths, c.nrOfChars, BarCodeCheck::NoCheck);
        EXPECT_EQ(unchecked.res, BarCodeRes::BarCodeIdentified) << c.label;
        EXPECT_EQ(unchecked.text, c.text) << c.label;
    }
}

// No part of a symbol reads as a symbol, in either direction.
TEST(BarcodeDecoders, TruncatedSymbolsAreRefused) {
    const std::string c39 = std::string("AB12") + Code39CheckChar("AB12");
    struct Case {
        BarCodeType type;
        Widths widths;
        int nrOfChars;
    };
    // The 2 of 5 symbols are read with their true counts, 8 and 6, so that a shortened profile has
    // the wrong length. The others get 0 and must be refused by their own structure.
    const Case cases[] = {
        {BarCodeType::CODE_39, EncodeCode39(c39), 0},
        {BarCodeType::CODE_128, EncodeCode128({104, 33, 66, 67, 68}), 0},
        {BarCodeType::EAN_13, EncodeEan13(EanWith("400638133393")), 0},
        {BarCodeType::EAN_8, EncodeEan8(EanWith("9638507")), 0},
        {BarCodeType::UPC_E, EncodeUpcE(0, "123456", 5), 0},
        {BarCodeType::Interleaved_2of5, EncodeInterleaved2of5(EanWith("1234567")), 8},
        {BarCodeType::Standard_2of5, EncodeStandard2of5(EanWith("80514")), 6},
    };
    for (const Case& c : cases) {
        // A Code 39 symbol of n characters, start and stop included, has 10 * n - 1 elements.
        // Parts of 19, 29, 39, 49 or 59 of the 69 elements therefore have an allowed length and
        // must fail because they do not end in the stop character.
        for (std::size_t n = 1; n < c.widths.size(); ++n) {
            const ProfileRead r =
                ReadWidths(c.type, FirstElements(c.widths, n), c.nrOfChars, BarCodeCheck::Check, BarCodeScanDir::BothScanDirs);
            EXPECT_NE(r.res, BarCodeRes::BarCodeIdentified) << static_cast<int>(c.type) << " first " << n;
        }
    }
}

TEST(BarcodeDecoders, Code39Cases) {
    const Widths ab = EncodeCode39("AB");
    Widths unknown = EncodeCode39("A0B");
    // 'A' takes elements 10..18, '0' 20..28: three wide elements in a pattern no character has.
    for (std::size_t e = 0; e < 9; ++e) unknown[20 + e] = (e == 0 || e == 2 || e == 4) ? 2 : 1;
    struct Case {
        const char* label;
        Widths widths;
        int nrOfChars;
        BarCodeCheck check;
        BarCodeRes res;
        // A pair without a translation stays as it is, as "/M" does, and so does a lone "%" at the
        // end.
        std::string text;
    };
    // Start, gap and stop are 9 + 1 + 9 = 19 elements and each character adds 10, so 18 and 20 are
    // refused and 29 is accepted. A is 10 and B is 11, and their sum 21 is the value of L, so
    // "ABL" passes the check. The count includes the L and matters only with the check on; 0
    // leaves it open. The ratio limits 0.7 and 1.3 are themselves accepted.
    const Case cases[] = {
        {"start and stop alone", EncodeCode39(""), 0, BarCodeCheck::NoCheck, BarCodeRes::BarCodeIdentified, ""},
        {"start and stop alone, checked", EncodeCode39(""), 0, BarCodeCheck::Check, BarCodeRes::CheckError, ""},
        {"18 elements", FirstElements(EncodeCode39(""), 18), 0, BarCodeCheck::NoCheck, BarCodeRes::InvalidNrOfBars, "x"},
        {"20 elements", WithElement(FirstElements(EncodeCode39("A"), 20), 19, 1), 0, BarCodeCheck::NoCheck,
         BarCodeRes::InvalidNrOfBars, "x"},
        {"29 elements", EncodeCode39("A"), 0, BarCodeCheck::NoCheck, BarCodeRes::BarCodeIdentified, "A"},
        {"wide gaps", EncodeCode39("AB", 2.0, 7.0), 0, BarCodeCheck::NoCheck, BarCodeRes::BarCodeIdentified, "AB"},
        {"full ascii", EncodeCode39("$A+H+IA/M%"), 0, BarCodeCheck::NoCheck, BarCodeRes::BarCodeIdentified,
         "<SOH>hiA/M%"},
        {"full ascii table", EncodeCode39("%K/A/O/Z%U%X"), 0, BarCodeCheck::NoCheck, BarCodeRes::BarCodeIdentified,
         "[!/:<NUL><DEL>"},
        {"check, nrOfChars 0", EncodeCode39("ABL"), 0, BarCodeCheck::Check, BarCodeRes::BarCodeIdentified, "ABL"},
        {"check, right count", EncodeCode39("ABL"), 3, BarCodeCheck::Check, BarCodeRes::BarCodeIdentified, "ABL"},
        {"check, wrong count", EncodeCode39("ABL"), 2, BarCodeCheck::Check, BarCodeRes::InvalidNrOfChars, "ABL"},
        {"wrong count, no check", EncodeCode39("ABL"), 2, BarCodeCheck::NoCheck, BarCodeRes::BarCodeIdentified, "ABL"},
        {"unknown character", unknown, 0, BarCodeCheck::NoCheck, BarCodeRes::DecodeError, "A"},
        {"bar to space ratio 0.69", BarsScaled(ab, 0.69), 0, BarCodeCheck::NoCheck, BarCodeRes::WidthRatio1_0Invalid,
         "x"},
        {"bar to space ratio 0.7", BarsScaled(ab, 0.7), 0, BarCodeCheck::NoCheck, BarCodeRes::BarCodeIdentified, "AB"},
        {"bar to space ratio 1.3", BarsScaled(ab, 1.3), 0, BarCodeCheck::NoCheck, BarCodeRes::BarCodeIdentified, "AB"},
        {"bar to space ratio 1.31", BarsScaled(ab, 1.31), 0, BarCodeCheck::NoCheck, BarCodeRes::WidthRatio1_0Invalid,
         "x"},
    };
    for (const Case& c : cases) {
        const ProfileRead r = ReadWidths(BarCodeType::CODE_39, c.widths, c.nrOfChars, c.check);
        EXPECT_EQ(r.res, c.res) << c.label;
        EXPECT_EQ(r.text, c.text) << c.label;
    }
    // Against its direction the start reads as another character.
    Widths mirrored(ab.rbegin(), ab.rend());
    // The expected text is "" and not "x": it has already been cleared when the start guard is
    // refused.
    const ProfileRead r = ReadWidths(BarCodeType::CODE_39, mirrored, 0, BarCodeCheck::NoCheck);
    EXPECT_EQ(r.res, BarCodeRes::InvalidGuard);
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(ReadWidths(BarCodeType::CODE_39, mirrored, 0, BarCodeCheck::NoCheck, BarCodeScanDir::BothScanDirs).text,
              "AB");
}

TEST(BarcodeDecoders, Code128Cases) {
    // Start character 104 selects set B, in which 33 is "A" and 66 is "b". Each takes six
    // elements: the start 0 to 5, "A" 6 to 11 and "b" 12 to 17.
    const Widths ab = EncodeCode128({104, 33, 66});
    Widths unknownData = ab;
    const std::string unknown = UnknownCode128Widths();
    ASSERT_EQ(unknown.size(), 6u);
    // Replaces "b" alone. The new pattern also has 11 modules, so its width sum is in order and
    // the table lookup is what fails, after "A" has been read.
    for (std::size_t e = 0; e < 6; ++e) unknownData[12 + e] = unknown[e] - '0';
    struct Case {
        const char* label;
        Widths widths;
        // Counts the symbol characters between start and check, not the letters of the text: 99,
        // 7, 101, 95 and 0 are 5, although the 7 alone gives the two digits "07" and the switches
        // 99 and 101 give none.
        int nrOfChars;
        BarCodeCheck check;
        BarCodeRes res;
        std::string text;
    };
    // The width limits lie at half modules. 0.49 is less than one module, 4.49 still counts as 4
    // but spoils the sum of 11, and 4.5 is already wider than the 4 modules an element may have.
    const Case cases[] = {
        {"Ab, count 0", ab, 0, BarCodeCheck::Check, BarCodeRes::BarCodeIdentified, "Ab"},
        {"Ab, count 2", ab, 2, BarCodeCheck::Check, BarCodeRes::BarCodeIdentified, "Ab"},
        {"Ab, count 3", ab, 3, BarCodeCheck::Check, BarCodeRes::InvalidNrOfChars, "Ab"},
        {"start and check alone", EncodeCode128({105}), 0, BarCodeCheck::Check, BarCodeRes::BarCodeIdentified, ""},
        {"function characters and a start in data", EncodeCode128({104, 102, 97, 96, 100, 103, 98, 33}), 0,
         BarCodeCheck::Check, BarCodeRes::BarCodeIdentified, "<FNC1><FNC2><FNC3><FNC4><STARTA><SHIFT>A"},
        {"switches to C and A", EncodeCode128({104, 99, 7, 101, 95, 0}), 5, BarCodeCheck::Check,
         BarCodeRes::BarCodeIdentified, "07<US> "},
        {"set B tail", EncodeCode128({104, 64, 94, 95}), 0, BarCodeCheck::Check, BarCodeRes::BarCodeIdentified,
         "`~<DEL>"},
        {"data character as start", EncodeCode128({33, 34}), 0, BarCodeCheck::NoCheck, BarCodeRes::DecodeError, ""},
        {"unknown data character", unknownData, 0, BarCodeCheck::NoCheck, BarCodeRes::DecodeError, "A"},
        {"12 elements", FirstElements(ab, 12), 0, BarCodeCheck::NoCheck, BarCodeRes::InvalidNrOfBars, "x"},
        {"14 elements", WithElement(FirstElements(ab, 14), 13, 1), 0, BarCodeCheck::NoCheck,
         BarCodeRes::InvalidNrOfBars, "x"},
        {"0.49 modules", WithElement(ab, 1, 0.49), 0, BarCodeCheck::NoCheck, BarCodeRes::BarWidthTooSmall, "x"},
        {"4.49 modules", WithElement(ab, 1, 4.49), 0, BarCodeCheck::NoCheck, BarCodeRes::InvalidNrOfElms, "x"},
        {"4.5 modules", WithElement(ab, 1, 4.5), 0, BarCodeCheck::NoCheck, BarCodeRes::BarWidthTooBig, "x"},
        {"ratio 0.69", BarsScaled(ab, 0.69), 0, BarCodeCheck::NoCheck, BarCodeRes::WidthRatio1_0Invalid, "x"},
        {"ratio 1.31", BarsScaled(ab, 1.31), 0, BarCodeCheck::NoCheck, BarCodeRes::WidthRatio1_0Invalid, "x"},
    };
    for (const Case& c : cases) {
        const ProfileRead r = ReadWidths(BarCodeType::CODE_128, c.widths, c.nrOfChars, c.check);
        EXPECT_EQ(r.res, c.res) << c.label;
        EXPECT_EQ(r.text, c.text) << c.label;
    }
    // At the limits only the ratio error is ruled out; the scaled bars may still be refused for
    // their widths.
    for (double f : {0.7, 1.3})
        EXPECT_NE(ReadWidths(BarCodeType::CODE_128, BarsScaled(ab, f)).res, BarCodeRes::WidthRatio1_0Invalid) << f;
    // A mirrored symbol starts with the mirrored stop: the first attempt fails, the second reads.
    const Widths mirrored(ab.rbegin(), ab.rend());
    EXPECT_NE(ReadWidths(BarCodeType::CODE_128, mirrored).res, BarCodeRes::BarCodeIdentified);
    EXPECT_EQ(ReadWidths(BarCodeType::CODE_128, mirrored, 0, BarCodeCheck::Check, BarCodeScanDir::BothScanDirs).text,
              "Ab");
}

TEST(BarcodeDecoders, EanAndUpcCases) {
    const Widths ean13 = EncodeEan13(EanWith("400638133393"));
    Widths evenFirst = ean13;
    // The first left-hand digit (elements 3..6) in the even set.
    std::reverse(evenFirst.begin() + 3, evenFirst.begin() + 7);
    Widths ean8EvenLeft = EncodeEan8(EanWith("9638507"));
    // Elements 7 to 10 are the second digit, 6. The left half of EAN-8 has odd parity throughout,
    // so the digit is recognised and then refused, which leaves "96".
    std::reverse(ean8EvenLeft.begin() + 7, ean8EvenLeft.begin() + 11);
    struct Case {
        const char* label;
        BarCodeType type;
        Widths widths;
        BarCodeRes res;
        std::string text;
    };
    // The first EAN-13 digit has no bars of its own; the parities of the next six name it. Until
    // then "f" stands in its place, hence "f0" after one digit. UPC-E holds "n" for the number
    // system in the same way, and no check digit follows when the parities name none. EAN-13 has 3
    // + 24 + 5 + 24 + 3 = 59 elements and UPC-E 3 + 24 + 6 = 33, so 58 and 32 are refused.
    const Case cases[] = {
        {"ean 13 even first digit", BarCodeType::EAN_13, evenFirst, BarCodeRes::DecodeError, "f0"},
        {"ean 13 leading 0", BarCodeType::EAN_13, EncodeEan13(EanWith("012345678901")), BarCodeRes::BarCodeIdentified,
         EanWith("012345678901")},
        {"ean 8 even left digit", BarCodeType::EAN_8, ean8EvenLeft, BarCodeRes::DecodeError, "96"},
        {"ean 13 58 elements", BarCodeType::EAN_13, FirstElements(ean13, 58), BarCodeRes::InvalidNrOfBars, "x"},
        {"ean 13 0.49 modules", BarCodeType::EAN_13, WithElement(ean13, 4, 0.49), BarCodeRes::BarWidthTooSmall, "x"},
        {"ean 13 4.49 modules", BarCodeType::EAN_13, WithElement(ean13, 4, 4.49), BarCodeRes::InvalidNrOfElms, "x"},
        {"ean 13 4.5 modules", BarCodeType::EAN_13, WithElement(ean13, 4, 4.5), BarCodeRes::BarWidthTooBig, "x"},
        {"ean 13 ratio 0.69", BarCodeType::EAN_13, BarsScaled(ean13, 0.69), BarCodeRes::WidthRatio1_0Invalid, "x"},
        {"ean 8 ratio 1.31", BarCodeType::EAN_8, BarsScaled(EncodeEan8(EanWith("9638507")), 1.31),
         BarCodeRes::WidthRatio1_0Invalid, "x"},
        {"upc e number system 0", BarCodeType::UPC_E, EncodeUpcE(0, "425261", 4), BarCodeRes::BarCodeIdentified,
         "04252614"},
        {"upc e number system 1", BarCodeType::UPC_E, EncodeUpcE(1, "425261", 1), BarCodeRes::BarCodeIdentified,
         "14252611"},
        {"upc e odd parity throughout", BarCodeType::UPC_E, [] {
             // Put together by hand, because each valid pair of number system and check digit
             // calls for three even digits among the six.
             Widths w = {1, 1, 1};
             for (char d : std::string("123456")) AppendDigit(w, d, 'A');
             AppendGuard(w, 6);
             return w;
         }(),
         BarCodeRes::DecodeError, "n123456"},
        {"upc e 32 elements", BarCodeType::UPC_E, FirstElements(EncodeUpcE(0, "123456", 5), 32),
         BarCodeRes::InvalidNrOfBars, "x"},
    };
    for (const Case& c : cases) {
        const ProfileRead r = ReadWidths(c.type, c.widths);
        EXPECT_EQ(r.res, c.res) << c.label;
        EXPECT_EQ(r.text, c.text) << c.label;
    }
    for (double f : {0.7, 1.3}) {
        EXPECT_NE(ReadWidths(BarCodeType::EAN_13, BarsScaled(ean13, f)).res, BarCodeRes::WidthRatio1_0Invalid) << f;
        EXPECT_NE(ReadWidths(BarCodeType::UPC_E, BarsScaled(EncodeUpcE(0, "123456", 5), f)).res,
                  BarCodeRes::WidthRatio1_0Invalid) << f;
    }
}

// The UPC-E check digit is that of the eleven UPC-A digits the six stand for, expanded by the
// last of them (hand-computed: weight 3 on the first, third, ... eleventh digit).
TEST(BarcodeDecoders, UpcECheckDigitOfTheExpandedNumber) {
    // Each label holds the expanded number. For 04210000526 the sum is 3 * (0 + 2 + 0 + 0 + 5 + 6)
    // + (4 + 1 + 0 + 0 + 2) = 46, so the check digit is 4.
    const struct {
        const char* label;
        int numberSystem;
        const char* digits;
        // The symbol carries this digit only in the parities of the six others, so a wrong one
        // still gives a symbol that can be decoded.
        int checkDigit;
        BarCodeRes res;
        const char* text;
    } cases[] = {
        {"last 0-2: 04210000526", 0, "425261", 4, BarCodeRes::BarCodeIdentified, "04252614"},
        {"last 0-2, system 1: 14210000526", 1, "425261", 1, BarCodeRes::BarCodeIdentified, "14252611"},
        {"last 3: 01230000045", 0, "123453", 1, BarCodeRes::BarCodeIdentified, "01234531"},
        {"last 4: 01234000005", 0, "123454", 3, BarCodeRes::BarCodeIdentified, "01234543"},
        {"last 5-9: 01234500006", 0, "123456", 5, BarCodeRes::BarCodeIdentified, "01234565"},
        {"last 5-9, system 1: 12345600007", 1, "234567", 0, BarCodeRes::BarCodeIdentified, "12345670"},
        {"last 5-9: 09999900009", 0, "999999", 2, BarCodeRes::BarCodeIdentified, "09999992"},
        // A misread data digit: the parity still names 0, the digits give 7.
        {"one digit misread", 1, "234568", 0, BarCodeRes::CheckError, "12345680"},
        {"parity of another check digit", 0, "999999", 3, BarCodeRes::CheckError, "09999993"},
        {"last 3 misread as 4", 0, "123454", 1, BarCodeRes::CheckError, "01234541"},
    };
    for (const auto& c : cases) {
        const Widths widths = EncodeUpcE(c.numberSystem, c.digits, c.checkDigit);
        const ProfileRead checked = ReadWidths(BarCodeType::UPC_E, widths, 0, BarCodeCheck::Check);
        EXPECT_EQ(checked.res, c.res) << c.label;
        EXPECT_EQ(checked.text, c.text) << c.label;
        const ProfileRead unchecked = ReadWidths(BarCodeType::UPC_E, widths, 0, BarCodeCheck::NoCheck);
        EXPECT_EQ(unchecked.res, BarCodeRes::BarCodeIdentified) << c.label;
        EXPECT_EQ(unchecked.text, c.text) << c.label;
    }
}

TEST(BarcodeDecoders, TwoOf5Cases) {
    // The data sum to 3 * (1 + 3 + 5 + 7) + (2 + 4 + 6) = 60, so the check digit is 0. It also
    // makes the number of digits even, which the pairing of one digit in bars with one in spaces
    // needs.
    const std::string itf = EanWith("1234567");
    const Widths i25 = EncodeInterleaved2of5(itf);
    Widths wideSpace = EncodeStandard2of5("1234");
    // Element 7 is a space, and the spaces of Standard 2 of 5 carry no data and are all narrow.
    wideSpace[7] = 3;
    Widths oneWide = EncodeStandard2of5("1234");
    // The digit 1 (bars at 6..14) gets a third wide bar, the digit 2 (16..24) keeps one.
    oneWide[8] = 3;
    oneWide[18] = 1;
    struct Case {
        const char* label;
        BarCodeType type;
        Widths widths;
        int nrOfChars;
        BarCodeCheck check;
        BarCodeRes res;
        std::string text;
    };
    // Count 6 asks for 7 + 5 * 6 = 37 elements where i25 has 47. A symbol with all wide elements
    // at 2.5 reads, yet one element of i25 set to 2.5 is too big, so the limit depends on the
    // other widths. At 2.49 that element, narrow before, counts as wide and there is one wide
    // element too many.
    const Case cases[] = {
        {"interleaved odd count", BarCodeType::Interleaved_2of5, i25, 5, BarCodeCheck::NoCheck,
         BarCodeRes::InvalidNrOfChars, "x"},
        {"interleaved wrong count", BarCodeType::Interleaved_2of5, i25, 6, BarCodeCheck::NoCheck,
         BarCodeRes::InvalidNrOfBars, "x"},
        {"interleaved start and stop", BarCodeType::Interleaved_2of5, EncodeInterleaved2of5(""), 0,
         BarCodeCheck::NoCheck, BarCodeRes::BarCodeIdentified, ""},
        {"interleaved empty, checked", BarCodeType::Interleaved_2of5, EncodeInterleaved2of5(""), 0,
         BarCodeCheck::Check, BarCodeRes::CheckError, ""},
        {"interleaved wide 2.5", BarCodeType::Interleaved_2of5, EncodeInterleaved2of5(itf, 2.5), 8,
         BarCodeCheck::Check, BarCodeRes::BarCodeIdentified, itf},
        {"interleaved wide 3", BarCodeType::Interleaved_2of5, EncodeInterleaved2of5(itf, 3.0), 8,
         BarCodeCheck::Check, BarCodeRes::BarWidthTooBig, "x"},
        {"interleaved 2.49 modules", BarCodeType::Interleaved_2of5, WithElement(i25, 5, 2.49), 8,
         BarCodeCheck::NoCheck, BarCodeRes::InvalidNrOfElms, "x"},
        {"interleaved 2.5 modules", BarCodeType::Interleaved_2of5, WithElement(i25, 5, 2.5), 8,
         BarCodeCheck::NoCheck, BarCodeRes::BarWidthTooBig, "x"},
        {"interleaved ratio 1.3", BarCodeType::Interleaved_2of5, BarsScaled(i25, 1.3), 8, BarCodeCheck::NoCheck,
         BarCodeRes::BarCodeIdentified, itf},
        {"interleaved ratio 1.31", BarCodeType::Interleaved_2of5, BarsScaled(i25, 1.31), 8, BarCodeCheck::NoCheck,
         BarCodeRes::WidthRatio1_0Invalid, "x"},
        {"standard start and stop", BarCodeType::Standard_2of5, EncodeStandard2of5(""), 0, BarCodeCheck::NoCheck,
         BarCodeRes::BarCodeIdentified, ""},
        {"standard any count", BarCodeType::Standard_2of5, EncodeStandard2of5("9876543"), 0, BarCodeCheck::NoCheck,
         BarCodeRes::BarCodeIdentified, "9876543"},
        {"standard wrong count", BarCodeType::Standard_2of5, EncodeStandard2of5("1234"), 5, BarCodeCheck::NoCheck,
         BarCodeRes::InvalidNrOfBars, "x"},
        {"standard 10 elements", BarCodeType::Standard_2of5, FirstElements(EncodeStandard2of5(""), 10), 0,
         BarCodeCheck::NoCheck, BarCodeRes::InvalidNrOfBars, "x"},
        {"standard wide space", BarCodeType::Standard_2of5, wideSpace, 0, BarCodeCheck::NoCheck,
         BarCodeRes::WidthRatio1_0Invalid, "x"},
        {"standard three and one wide bars", BarCodeType::Standard_2of5, oneWide, 0, BarCodeCheck::NoCheck,
         BarCodeRes::DecodeError, ""},
    };
    for (const Case& c : cases) {
        const ProfileRead r = ReadWidths(c.type, c.widths, c.nrOfChars, c.check);
        EXPECT_EQ(r.res, c.res) << c.label;
        EXPECT_EQ(r.text, c.text) << c.label;
    }
}

// Weights 3, 1, 3, ... from the first character, whatever the length.
TEST(BarcodeDecoders, TwoOf5CheckWeightsFromTheFirstCharacter) {
    // The check digit is part of the sum, which must be a multiple of 10: 33 + 7 = 40.
    EXPECT_EQ(TwoOf5Check("123457", 0), BarCodeRes::BarCodeIdentified);  // 3+2+9+4+15 = 33
    EXPECT_EQ(TwoOf5Check("123456", 0), BarCodeRes::CheckError);
    // Four data digits tell the two weightings apart. From the right the sum would be 12 + 3 + 6 +
    // 1 = 22 and the check digit 8; from the first character it is 18, so 2 is right.
    EXPECT_EQ(TwoOf5Check("12342", 0), BarCodeRes::BarCodeIdentified);  // 3+2+9+4 = 18
    EXPECT_EQ(TwoOf5Check("12342", 5), BarCodeRes::BarCodeIdentified);
    EXPECT_EQ(TwoOf5Check("55", 0), BarCodeRes::BarCodeIdentified);  // 15
    // The sum of an empty text would be 0, a multiple of 10, so the empty text has to be refused
    // in its own right.
    EXPECT_EQ(TwoOf5Check("", 0), BarCodeRes::CheckError);
    EXPECT_EQ(TwoOf5Check("12", 3), BarCodeRes::CheckError);
}
