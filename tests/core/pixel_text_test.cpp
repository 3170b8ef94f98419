/*
 * Checks how pixel values are read from and written to text: colour pixels, 8-bit values, wider
 * integers, floating and complex numbers. ReadFrom and WrittenAs each work on a fresh string
 * stream, so cases share no stream state. The typed tests run once per type in ColorPixels, and
 * the plain tests pin exact texts and limits. Colour channels and 8-bit values wrap to their low
 * bits, while short and int fail when out of range. In the failure cases the target must keep its
 * old value.
 */
#include "core/pixel_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "pixel_samples.h"

using namespace QZ_Korvcore_V3;

namespace {

// Reads one value from `text` into `value`; returns whether the stream is still good.
template <class T>
bool ReadFrom(const std::string& text, T& value) {
    std::istringstream is(text);
    ReadPixelValue(is, value);
    // Reaching the end of the text is no failure: "7" may set eofbit, which fail() ignores. Text
    // left over after the value is not checked either.
    return !is.fail();
}

// The new stream has default flags and precision 6, which the expected texts depend on.
template <class T>
std::string WrittenAs(T value) {
    std::ostringstream os;
    WritePixelValue(os, value);
    return os.str();
}

// The channels are plain ints, so a case can hold numbers too large for a channel and the test
// narrows them per pixel type.
struct ColorCase {
    std::string text;
    int first, second, third;
};

template <class Pixel>
class ColorPixelTextTest : public ::testing::Test {};
using ColorPixels = ::testing::Types<RGB888Pixel, HSV888Pixel, YUV888Pixel, RGB161616Pixel, HSV161616Pixel,
                                     YUV161616Pixel>;
TYPED_TEST_SUITE(ColorPixelTextTest, ColorPixels);

}  // namespace

TYPED_TEST(ColorPixelTextTest, LenientFormsStoreTheLowBitsOfEachChannel) {
    using Channel = typename TypeParam::Channel;
    // Separators and the closing bracket may vary, and a lone number fills all three channels.
    // 40000 becomes 64 in an 8-bit channel (40000 - 156 * 256) and -25536 in a signed 16-bit one
    // (40000 - 65536).
    const ColorCase cases[] = {
        {"(1,2,3)", 1, 2, 3},
        {"( 1 , 2 , 3 )", 1, 2, 3},
        {"(1;2;3]", 1, 2, 3},
        {" \t\r\n(4,5,6)", 4, 5, 6},
        {"\n(4,\n5,6)", 4, 5, 6},
        {"7", 7, 7, 7},
        {"  1000", 1000, 1000, 1000},
        {"(300,-1,7)", 300, -1, 7},
        {"(40000,0,65535)", 40000, 0, 65535},
        {"256", 256, 256, 256},
    };
    for (const auto& c : cases) {
        TypeParam pixel;
        EXPECT_TRUE(ReadFrom(c.text, pixel)) << c.text;
        const TypeParam expected(static_cast<Channel>(c.first), static_cast<Channel>(c.second),
                                 static_cast<Channel>(c.third));
        EXPECT_EQ(pixel.first, expected.first) << c.text;
        EXPECT_EQ(pixel.second, expected.second) << c.text;
        EXPECT_EQ(pixel.third, expected.third) << c.text;
    }
}

TYPED_TEST(ColorPixelTextTest, UnreadableTextFailsTheStreamAndKeepsThePixel) {
    // For 8-bit channels this is (93,94,161), so storing the 1 and 2 of "(1,2" before the failure
    // is noticed would show up.
    const TypeParam before = korv_test::SamplePixel<TypeParam>(3);
    for (const std::string text : {"", "   ", "x", "(1,x,3)", "(1,2", "(", "(1 2 3)"}) {
        TypeParam pixel = before;
        EXPECT_FALSE(ReadFrom(text, pixel)) << '"' << text << '"';
        EXPECT_EQ(pixel, before) << text;
    }
}

TYPED_TEST(ColorPixelTextTest, WrittenFormReadsBackToTheSamePixel) {
    for (int i = 0; i < 20; ++i) {
        const TypeParam pixel = korv_test::SamplePixel<TypeParam>(i);
        std::ostringstream os;
        os << pixel;
        const std::string text = os.str();
        // std::to_string takes the channel as an int, so an 8-bit channel is expected as digits
        // and not as a character.
        EXPECT_EQ(text, "(" + std::to_string(pixel.first) + "," + std::to_string(pixel.second) + "," +
                            std::to_string(pixel.third) + ")");
        EXPECT_EQ(WrittenAs(pixel), text);
        TypeParam back;
        std::istringstream is(text);
        is >> back;
        EXPECT_FALSE(is.fail());
        EXPECT_EQ(back, pixel);
    }
}

TYPED_TEST(ColorPixelTextTest, ConsecutivePixelsReadAcrossLineBreaks) {
    std::istringstream is("(1,2,3) (4,5,6)\n(7,8,9)\r\n10 ");
    TypeParam p[4];
    for (auto& pixel : p) is >> pixel;
    // The fail bit is sticky and blocks later reads, so one check after the loop covers all four
    // pixels.
    ASSERT_FALSE(is.fail());
    EXPECT_EQ(p[0], TypeParam(1, 2, 3));
    EXPECT_EQ(p[1], TypeParam(4, 5, 6));
    EXPECT_EQ(p[2], TypeParam(7, 8, 9));
    EXPECT_EQ(p[3], TypeParam(10, 10, 10));
}

TEST(ColorPixelText, ChannelsAreWrittenInTheirOwnSignedness) {
    EXPECT_EQ(WrittenAs(RGB888Pixel(200, 10, 0)), "(200,10,0)");
    EXPECT_EQ(WrittenAs(HSV888Pixel(255, 128, 1)), "(255,128,1)");
    RGB161616Pixel wide;
    ASSERT_TRUE(ReadFrom("(40000,0,0)", wide));
    EXPECT_EQ(WrittenAs(wide), "(-25536,0,0)");
    EXPECT_EQ(WrittenAs(YUV161616Pixel(-32768, 32767, -1)), "(-32768,32767,-1)");
}

TEST(ColorPixelText, ReadingClearsTheFourthByte) {
    RGB888Pixel pixel(9, 9, 9);
    // A nonzero start value is needed, or the final check for 0 could pass without the read
    // touching this byte.
    pixel.pad = 77;
    ASSERT_TRUE(ReadFrom("(300,-1,7)", pixel));
    EXPECT_EQ(pixel.first, 44);
    EXPECT_EQ(pixel.second, 255);
    EXPECT_EQ(pixel.third, 7);
    EXPECT_EQ(pixel.pad, 0);
}

TEST(PixelValueText, EightBitValuesKeepTheLowBitsOfAnInt) {
    struct Case {
        std::string text;
        int asByte, asInt8;
    };
    // The value is cut to its low eight bits: 300 - 256 = 44, and 200 is -56 as a signed char. The
    // asInt8 column relies on plain char being signed.
    const Case cases[] = {{"300", 44, 44}, {"-1", 255, -1}, {"256", 0, 0}, {"200", 200, -56}, {" 7", 7, 7}};
    for (const auto& c : cases) {
        // No case expects 1, so a read that stores nothing is noticed.
        unsigned char b = 1;
        char s = 1;
        EXPECT_TRUE(ReadFrom(c.text, b)) << c.text;
        EXPECT_TRUE(ReadFrom(c.text, s)) << c.text;
        EXPECT_EQ(b, c.asByte) << c.text;
        EXPECT_EQ(s, c.asInt8) << c.text;
    }
    unsigned char b = 5;
    EXPECT_FALSE(ReadFrom("A", b));  // never read as a character
    EXPECT_EQ(b, 5);
    EXPECT_EQ(WrittenAs(static_cast<unsigned char>(200)), "200");
    EXPECT_EQ(WrittenAs(static_cast<char>(-5)), "-5");
    EXPECT_EQ(WrittenAs(static_cast<char>(65)), "65");
}

TEST(PixelValueText, IntegersFailOutsideTheirRange) {
    // Standard extraction stores the nearest limit on overflow, here 32767, so keeping 3 means the
    // target must not be handed directly to it.
    short s = 3;
    EXPECT_FALSE(ReadFrom("40000", s));
    EXPECT_EQ(s, 3);
    EXPECT_TRUE(ReadFrom("-32768", s));
    EXPECT_EQ(s, -32768);
    int i = 3;
    EXPECT_FALSE(ReadFrom("2147483648", i));
    EXPECT_EQ(i, 3);
    EXPECT_TRUE(ReadFrom("-2147483648", i));
    // Written as a difference because 2147483648 does not fit an int, so negating that literal
    // would give a wider type.
    EXPECT_EQ(i, -2147483647 - 1);
    EXPECT_EQ(WrittenAs(short{-32768}), "-32768");
    EXPECT_EQ(WrittenAs(2147483647), "2147483647");
}

TEST(PixelValueText, FloatingValuesUseSixSignificantDigits) {
    struct Case {
        double value;
        std::string text;
    };
    // Default formatting turns to an exponent below 1e-4 or from 1e6 upwards, after rounding to
    // six digits. So 0.0001 and 123456 stay plain, while 1234567 becomes 1.23457e+06.
    const Case cases[] = {{0.1234567, "0.123457"}, {1e-5, "1e-05"},     {0.0001, "0.0001"},
                          {123456, "123456"},      {1234567, "1.23457e+06"}, {-2.5, "-2.5"},
                          {0, "0"},                {-0.0, "-0"}};
    for (const auto& c : cases) {
        EXPECT_EQ(WrittenAs(c.value), c.text);
        EXPECT_EQ(WrittenAs(static_cast<float>(c.value)), c.text);
    }
    float f = 0;
    EXPECT_TRUE(ReadFrom("-1.5e3", f));
    EXPECT_EQ(f, -1500.0f);
    double d = 8;
    EXPECT_FALSE(ReadFrom("e", d));
    EXPECT_EQ(d, 8);
}

TEST(PixelValueText, ComplexValuesInTheStandardForms) {
    struct Case {
        std::string text;
        double re, im;
    };
    // A missing imaginary part reads as 0, with or without parentheses.
    const Case cases[] = {{"3", 3, 0}, {"(3)", 3, 0}, {"(1,2)", 1, 2}, {"( 1 , -2.5 )", 1, -2.5}, {"\n(0,1e+10)", 0, 1e10}};
    for (const auto& c : cases) {
        std::complex<double> d;
        std::complex<float> f;
        EXPECT_TRUE(ReadFrom(c.text, d)) << c.text;
        EXPECT_TRUE(ReadFrom(c.text, f)) << c.text;
        EXPECT_EQ(d, std::complex<double>(c.re, c.im)) << c.text;
        EXPECT_EQ(f, std::complex<float>(static_cast<float>(c.re), static_cast<float>(c.im))) << c.text;
    }
    std::complex<float> kept(7, 7);
    // Unlike colour pixels, complex values need a comma and a round closing bracket. "(1,2]" fails
    // only after both parts were parsed, and even then nothing may be stored.
    for (const std::string text : {"(1;2)", "(1,2]", "(x)", ""}) {
        EXPECT_FALSE(ReadFrom(text, kept)) << text;
        EXPECT_EQ(kept, std::complex<float>(7, 7));
    }
    EXPECT_EQ(WrittenAs(std::complex<float>(1, 2)), "(1,2)");
    EXPECT_EQ(WrittenAs(std::complex<double>(0.1234567, -1e-7)), "(0.123457,-1e-07)");
}
