/*
 * Checks the compound operators of the image classes in two forms, image with image and image with
 * a single value. Tables and small images fix the arithmetic of each pixel family: integers wrap,
 * 8-bit colour channels saturate, hue is cyclic, and real and complex pixels follow their own zero
 * and NaN rules. Typed tests then run the shared rules over a list of image classes, choosing
 * operators through an enum so that one test body serves them all. A zero divisor inside an image
 * is reported after the loop has finished, a zero value before it starts. The fixture guards the
 * process-wide threading settings that some tests change.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/image_classes.h"
#include "core/image_operators.h"
#include "parallel/mcp_calib.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/error_text.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::kNoError;

namespace {

// The order matters: SizeError uses the enumerator's number as an index into its table of names,
// so a new or moved operator needs the same change there. The last four exist only for integer
// images.
enum class Op { Multiply, Plus, Minus, Divide, Modulo, And, Or, ExOr };

// True when the class derives from IntImage over its own pixel type. It is a compile-time constant
// because the integer-only operators must not even be compiled for other classes.
template <class Img>
constexpr bool kIsIntImage = std::is_base_of_v<IntImage<typename Img::PixelType>, Img>;

// Maps the enum to the image form of the operator. The second switch sits in a discarded branch
// for non-integer classes, where an expression such as target %= source need not compile. Each
// handled case returns, so FAIL is reached only by an operator the class lacks. FAIL itself
// returns without a value, which is why this function must be void.
template <class Img>
void ApplyImage(Op op, Img& target, const Img& source) {
    switch (op) {
        case Op::Multiply: target *= source; return;
        case Op::Plus: target += source; return;
        case Op::Minus: target -= source; return;
        case Op::Divide: target /= source; return;
        default: break;
    }
    if constexpr (kIsIntImage<Img>) {
        switch (op) {
            case Op::Modulo: target %= source; return;
            case Op::And: target &= source; return;
            case Op::Or: target |= source; return;
            case Op::ExOr: target ^= source; return;
            default: break;
        }
    }
    FAIL() << "operator not available for this image class";
}

// The value form, with the same two stages as ApplyImage. An exception from the operator passes
// through, so callers that expect one wrap the call in ErrorOf.
template <class Img>
void ApplyValue(Op op, Img& target, const typename Img::PixelType& value) {
    switch (op) {
        case Op::Multiply: target *= value; return;
        case Op::Plus: target += value; return;
        case Op::Minus: target -= value; return;
        case Op::Divide: target /= value; return;
        default: break;
    }
    if constexpr (kIsIntImage<Img>) {
        switch (op) {
            case Op::Modulo: target %= value; return;
            case Op::And: target &= value; return;
            case Op::Or: target |= value; return;
            case Op::ExOr: target ^= value; return;
            default: break;
        }
    }
    FAIL() << "operator not available for this image class";
}

// Builds an image of one row, as wide as the list, so entry x of the list is PixelAt(x, 0) in the
// tests.
template <class Img>
Img ImageOf(std::initializer_list<typename Img::PixelType> pixels) {
    Img img(1, static_cast<std::int32_t>(pixels.size()));
    std::copy(pixels.begin(), pixels.end(), img.GetFirstPixelPtr());
    return img;
}

using korv_test::SameBytes;
// Runs every test with the loops on the calling thread unless a test says otherwise, and puts
// the process-wide settings back afterwards.
class OperatorTest : public ::testing::Test {
protected:
    void SetUp() override { saved = mcpCalib; }
    // The framework calls this after a failed assertion too, so a test may change mcpCalib and
    // leave early without affecting the tests that follow.
    void TearDown() override { mcpCalib = saved; }
    MCPCalib saved;
};

// ---- Integer element rules: each case runs in the image form and in the value form.

struct IntCase {
    Op op;
    // Reads as x op y gives expected, with x in the target. The wide type holds the limits of int
    // and sums on them; all three numbers are cast to the pixel type before use.
    long long x, y, expected;
};

// Each case runs on fresh images, because the operators overwrite their target. The image form
// gets two equal pixels and both are checked; the value form gets one. The trace names the
// operator by its enum number, so 3 in a failure message means Divide.
template <class Img>
void CheckIntegerCases(const std::vector<IntCase>& cases) {
    using T = typename Img::PixelType;
    for (const IntCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(c.op) << ": " << c.x << ", " << c.y);
        Img target = ImageOf<Img>({static_cast<T>(c.x), static_cast<T>(c.x)});
        const Img source = ImageOf<Img>({static_cast<T>(c.y), static_cast<T>(c.y)});
        ApplyImage(c.op, target, source);
        EXPECT_EQ(target.PixelAt(0, 0), static_cast<T>(c.expected));
        EXPECT_EQ(target.PixelAt(1, 0), static_cast<T>(c.expected));

        Img byValue = ImageOf<Img>({static_cast<T>(c.x)});
        ApplyValue(c.op, byValue, static_cast<T>(c.y));
        EXPECT_EQ(byValue.PixelAt(0, 0), static_cast<T>(c.expected));
    }
}

// Kept as long long so that table entries such as -kIntMax and kIntMin / 2 are worked out in the
// wider type, apart from the int arithmetic under test.
constexpr long long kIntMin = std::numeric_limits<int>::min();
constexpr long long kIntMax = std::numeric_limits<int>::max();

}  // namespace

TEST_F(OperatorTest, ByteRulesWrapAndDivideUnsigned) {
    // Results are kept modulo 256: 200 + 100 = 300 leaves 44, and 20 - 30 = -10 becomes 246. The
    // divisions by 2 and 254 tell unsigned from signed bytes: 255 / 2 is 127, while a signed
    // reading would compute -1 / 2 = 0.
    CheckIntegerCases<ByteImage>({
        {Op::Plus, 200, 100, 44},  {Op::Minus, 20, 30, 246}, {Op::Multiply, 16, 16, 0},
        {Op::Multiply, 15, 17, 255}, {Op::Modulo, 7, 3, 1},  {Op::Divide, 255, 2, 127},
        {Op::Divide, 255, 255, 1}, {Op::Modulo, 255, 254, 1}, {Op::And, 0xF0, 0x3C, 0x30},
        {Op::Or, 0xF0, 0x3C, 0xFC}, {Op::ExOr, 0xF0, 0x3C, 0xCC},
    });
}

TEST_F(OperatorTest, Int8RulesWrapAndTruncateTowardZero) {
    // 100 + 100 = 200 wraps to -56, and -128 / -1 = 128 wraps back to -128. Division drops the
    // fraction, so -7 / 2 is -3 and not -4, and the remainder takes the sign of the dividend: -3 *
    // 2 + -1 = -7.
    CheckIntegerCases<Int8Image>({
        {Op::Plus, 100, 100, -56}, {Op::Minus, -100, 100, 56}, {Op::Multiply, -128, -1, -128},
        {Op::Divide, -128, -1, -128}, {Op::Modulo, -128, -1, 0}, {Op::Divide, -7, 2, -3},
        {Op::Modulo, -7, 2, -1},    {Op::Modulo, 7, -2, 1},      {Op::Divide, 127, -1, -127},
        {Op::And, -1, 0x0F, 0x0F},  {Op::Or, -128, 1, -127},     {Op::ExOr, -1, 1, -2},
    });
}

TEST_F(OperatorTest, Int16RulesWrapAndTruncateTowardZero) {
    // 300 * 300 = 90000, and 90000 - 65536 = 24464. Flipping all bits of 0x5555 gives -0x5555 - 1,
    // which is -0x5556.
    CheckIntegerCases<Int16Image>({
        {Op::Plus, 32767, 1, -32768}, {Op::Multiply, 300, 300, 24464}, {Op::Minus, -32768, 1, 32767},
        {Op::Divide, -7, 2, -3},      {Op::Modulo, -7, 2, -1},         {Op::Divide, -32768, -1, -32768},
        {Op::Modulo, -32768, -1, 0},  {Op::ExOr, 0x5555, -1, -0x5556},
    });
}

// The smallest int divided by -1 behaves as on the narrower types: the quotient wraps to itself
// and the remainder is 0; nothing traps.
TEST_F(OperatorTest, Int32RulesWrapWithoutOverflow) {
    // Products are kept modulo 2^32: 65536 * 65536 leaves 0, and kIntMax * 2 = 2^32 - 2 reads as
    // -2. kIntMin / -1 needs its own rule because plain int division is undefined there in C++.
    // kIntMin % 3 is -2, as 2^31 = 3 * 715827882 + 2.
    CheckIntegerCases<Int32Image>({
        {Op::Plus, kIntMax, 1, kIntMin},   {Op::Minus, kIntMin, 1, kIntMax},  {Op::Multiply, kIntMax, 2, -2},
        {Op::Multiply, 65536, 65536, 0},   {Op::Multiply, kIntMin, -1, kIntMin},
        {Op::Divide, kIntMin, -1, kIntMin}, {Op::Modulo, kIntMin, -1, 0},     {Op::Divide, 7, -1, -7},
        {Op::Divide, kIntMax, -1, -kIntMax}, {Op::Divide, -7, 2, -3},          {Op::Modulo, -7, 2, -1},
        {Op::Divide, kIntMin, 2, kIntMin / 2}, {Op::Modulo, kIntMin, 3, kIntMin % 3},
        {Op::And, kIntMin, -1, kIntMin},   {Op::Or, 0x0F0F0F0F, 0x70F0F0F0, 0x7FFFFFFF},
    });
}

// ---- Real pixels.

TEST_F(OperatorTest, RealDivisionByZeroZeroesThePixelAndRaisesAfterTheLoop) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    FloatImage target = ImageOf<FloatImage>({6.0f, 6.0f, 6.0f, -6.0f});
    // Both signs of zero count as a zero divisor. NaN does not: it spreads into its pixel without
    // an error of its own, which the double image below shows with no zero present.
    const FloatImage source = ImageOf<FloatImage>({-0.0f, 3.0f, nan, 0.0f});
    EXPECT_EQ(ErrorOf([&] { target /= source; }), "[NumImage::operator /=] divide by zero error");
    EXPECT_EQ(target.PixelAt(0, 0), 0.0f);
    EXPECT_FALSE(std::signbit(target.PixelAt(0, 0)));  // +0, not -0
    // This pixel comes after a zero divisor and still gets its quotient, 6 / 3, so the error must
    // not end the loop early.
    EXPECT_EQ(target.PixelAt(1, 0), 2.0f);
    EXPECT_TRUE(std::isnan(target.PixelAt(2, 0)));
    EXPECT_FALSE(std::signbit(target.PixelAt(3, 0)));

    DoubleImage onlyNaN = ImageOf<DoubleImage>({1.0, 2.0});
    const DoubleImage nanSource = ImageOf<DoubleImage>({std::nan(""), 1.0});
    EXPECT_EQ(ErrorOf([&] { onlyNaN /= nanSource; }), kNoError);
    EXPECT_TRUE(std::isnan(onlyNaN.PixelAt(0, 0)));
}

TEST_F(OperatorTest, RealValueDivisionChecksTheValueFirst) {
    FloatImage img = ImageOf<FloatImage>({1.0f, -2.0f});
    const FloatImage before(img);
    // Unlike the image form, the one divisor is known beforehand, so the error comes before any
    // pixel is written and the image keeps its bytes.
    EXPECT_EQ(ErrorOf([&] { img /= -0.0f; }), "[NumImage::operator /=] divide by zero error");
    EXPECT_TRUE(SameBytes(img, before));
    img /= std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(std::isnan(img.PixelAt(0, 0)) && std::isnan(img.PixelAt(1, 0)));

    DoubleImage d = ImageOf<DoubleImage>({1.0, 0.1});
    d *= 3.0;
    d -= 0.5;
    d += 0.25;
    EXPECT_EQ(d.PixelAt(0, 0), 2.75);
    // 0.1 has no exact binary form, so the expected number takes the same three steps in double;
    // folding them into one constant could round differently.
    EXPECT_EQ(d.PixelAt(1, 0), 0.1 * 3.0 - 0.5 + 0.25);
}

// ---- Complex pixels.

template <class Img>
class ComplexOperatorTest : public OperatorTest {};
using ComplexImageClasses = ::testing::Types<ComplexFloatImage, ComplexDoubleImage>;
TYPED_TEST_SUITE(ComplexOperatorTest, ComplexImageClasses);

TYPED_TEST(ComplexOperatorTest, MultiplyAndDivideByTheParts) {
    using C = typename TypeParam::PixelType;
    using R = typename C::value_type;
    const R nan = std::numeric_limits<R>::quiet_NaN();
    TypeParam img = ImageOf<TypeParam>({C(1, 2), C(5, 5), C(7, 7), C(7, 7), C(1, 1), C(2, -3)});
    // Only pixel 0 gets a real product: (1 + 2i)(3 + 4i) = (3 - 8) + (4 + 6)i = -5 + 10i. The
    // others are multiplied by 1 and keep their values for the division.
    img *= ImageOf<TypeParam>({C(3, 4), C(1, 0), C(1, 0), C(1, 0), C(1, 0), C(1, 0)});
    EXPECT_EQ(img.PixelAt(0, 0), C(-5, 10));

    // |c| <= |d| and |c| > |d| branches, a zero divisor, NaN in either part.
    const TypeParam divisor = ImageOf<TypeParam>({C(3, 4), C(2, 1), C(0, 0), C(nan, 1), C(0, nan), C(-0.0, 2)});
    EXPECT_EQ(ErrorOf([&] { img /= divisor; }), "[NumImage::operator /=] divide by zero error");
    // Dividing the product by 3 + 4i gives back 1 + 2i. In the next pixel the real part of the
    // divisor is the larger one: (5 + 5i)(2 - i) / 5 = 3 + i.
    EXPECT_EQ(img.PixelAt(0, 0), C(1, 2));
    EXPECT_EQ(img.PixelAt(1, 0), C(3, 1));
    EXPECT_EQ(img.PixelAt(2, 0), C(0, 0));
    // One NaN part in the divisor is enough to turn both parts of the result into NaN, whichever
    // part it was.
    for (int x : {3, 4}) {
        const C v = img.PixelAt(x, 0);
        EXPECT_TRUE(std::isnan(v.real()) && std::isnan(v.imag()));
        EXPECT_FALSE(std::signbit(v.real()) || std::signbit(v.imag()));  // the positive quiet NaN
    }
    // A divisor with only one part zero is an ordinary divisor: (2 - 3i) / 2i = -1.5 - i.
    EXPECT_EQ(img.PixelAt(5, 0), C(-1.5, -1));

    img += C(1, -1);
    img -= C(0.5, 0.5);
    EXPECT_EQ(img.PixelAt(0, 0), C(1.5, 0.5));
    // Both parts are zero, one of them -0.0, so the call raises before the loop and the pixel
    // keeps the 1.5 + 0.5i it got from the two lines above.
    EXPECT_EQ(ErrorOf([&] { img /= C(0, -0.0); }), "[NumImage::operator /=] divide by zero error");
    EXPECT_EQ(img.PixelAt(0, 0), C(1.5, 0.5));
    img /= C(0, 1);  // d != 0, c = 0
    EXPECT_EQ(img.PixelAt(0, 0), C(0.5, -1.5));
}

TEST_F(OperatorTest, ComplexNaNIsTheQuietNaNWithoutPayload) {
    ComplexFloatImage f = ImageOf<ComplexFloatImage>({std::complex<float>(1, 1)});
    f /= std::complex<float>(std::numeric_limits<float>::signaling_NaN(), 0);
    // NaN is unequal even to itself, so the bits are compared. This pattern has the sign clear and
    // only the quiet bit set in the mantissa, so nothing of the signalling NaN that went in may
    // survive.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(f.PixelAt(0, 0).real()), 0x7FC00000u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(f.PixelAt(0, 0).imag()), 0x7FC00000u);
}

// ---- Colour pixels.

TEST_F(OperatorTest, RGB888ChannelsSaturate) {
    RGB888Image img = ImageOf<RGB888Image>({{200, 100, 50}, {10, 10, 10}, {20, 2, 3}, {200, 100, 9}});
    img.PixelAt(0, 0).pad = 77;
    RGB888Image sum(img);
    sum += ImageOf<RGB888Image>({{100, 100, 100}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    // 200 + 100 = 300 stops at 255 instead of wrapping to 44 as it does in a ByteImage.
    EXPECT_EQ(sum.PixelAt(0, 0), RGB888Pixel(255, 200, 150));
    EXPECT_EQ(sum.PixelAt(0, 0).pad, 77);  // the fourth byte rides along

    RGB888Image difference(img);
    difference -= ImageOf<RGB888Image>({{0, 0, 0}, {20, 5, 10}, {0, 0, 0}, {0, 0, 0}});
    // Differences stop at 0: 10 - 20 gives 0, 10 - 5 gives 5.
    EXPECT_EQ(difference.PixelAt(1, 0), RGB888Pixel(0, 5, 0));

    RGB888Image product(img);
    product *= ImageOf<RGB888Image>({{1, 1, 1}, {1, 1, 1}, {20, 200, 3}, {1, 1, 1}});
    // 20 * 20 and 2 * 200 are both 400 and stop at 255; 3 * 3 = 9 fits. The limit must be applied
    // to the full product, not to its low byte.
    EXPECT_EQ(product.PixelAt(2, 0), RGB888Pixel(255, 255, 9));

    RGB888Image quotient(img);
    quotient /= RGB888Pixel(3, 7, 2);
    EXPECT_EQ(quotient.PixelAt(3, 0), RGB888Pixel(66, 14, 4));
    EXPECT_EQ(quotient.PixelAt(0, 0).pad, 77);

    YUV888Image yuv = ImageOf<YUV888Image>({{250, 5, 128}});
    yuv += YUV888Pixel(10, 10, 200);
    EXPECT_EQ(yuv.PixelAt(0, 0), YUV888Pixel(255, 15, 255));
}

TEST_F(OperatorTest, HSV888HueIsCyclic) {
    HSV888Image img = ImageOf<HSV888Image>({{200, 200, 200}, {10, 10, 10}, {20, 20, 20}});
    HSV888Image sum(img);
    sum += HSV888Pixel(100, 100, 100);
    // The first channel wraps modulo 256 while the other two saturate: 300 becomes 44 in the hue
    // and 255 beside it. In the same way 10 - 20 gives 246 and 0 below, and 20 * 20 = 400 gives
    // 144 and 255.
    EXPECT_EQ(sum.PixelAt(0, 0), HSV888Pixel(44, 255, 255));
    HSV888Image difference(img);
    difference -= HSV888Pixel(20, 20, 20);
    EXPECT_EQ(difference.PixelAt(1, 0), HSV888Pixel(246, 0, 0));
    HSV888Image product(img);
    product *= HSV888Pixel(20, 20, 20);
    EXPECT_EQ(product.PixelAt(2, 0), HSV888Pixel(144, 255, 255));
    HSV888Image quotient(img);
    quotient /= HSV888Pixel(3, 3, 3);
    EXPECT_EQ(quotient.PixelAt(0, 0), HSV888Pixel(66, 66, 66));
}

TEST_F(OperatorTest, Colour161616ChannelsAreSigned) {
    const std::int16_t bits40000 = static_cast<std::int16_t>(40000);  // reads as -25536
    RGB161616Image rgb = ImageOf<RGB161616Image>({{bits40000, -32768, 7}});
    rgb /= RGB161616Pixel(2, -1, -2);
    // The stored bits are read as signed: -25536 / 2 = -12768, where an unsigned reading would
    // give 20000. -32768 / -1 wraps to itself, and 7 / -2 drops its fraction.
    EXPECT_EQ(rgb.PixelAt(0, 0), RGB161616Pixel(-12768, -32768, -3));
    EXPECT_EQ(static_cast<std::uint16_t>(rgb.PixelAt(0, 0).first), 52768);
    rgb += RGB161616Pixel(32767, -1, 30000);
    // 16-bit channels wrap and do not saturate: -32768 - 1 comes out as 32767. In the product
    // below, 19999 * 2 = 39998 reads as -25538.
    EXPECT_EQ(rgb.PixelAt(0, 0), RGB161616Pixel(19999, 32767, 29997));
    rgb *= RGB161616Pixel(2, 2, 3);
    EXPECT_EQ(rgb.PixelAt(0, 0), RGB161616Pixel(-25538, -2, static_cast<std::int16_t>(89991)));

    HSV161616Image hsv = ImageOf<HSV161616Image>({{30000, 30000, 30000}, {10, 10, 10}, {200, 0, 0}, {-32768, 0, 0}});
    HSV161616Image sum(hsv);
    sum += HSV161616Pixel(10000, 10000, 10000);
    // The hue is the remainder by 32767 of the full sum, 40000 - 32767 = 7233, and the other
    // channels wrap to 16 bits. Wrapping the hue first would lose this, as 40000 would already
    // have become -25536.
    EXPECT_EQ(sum.PixelAt(0, 0), HSV161616Pixel(7233, bits40000, bits40000));
    HSV161616Image difference(hsv);
    difference -= HSV161616Pixel(20, 20, 20);
    // The remainder keeps the sign of the dividend, so a hue of 10 - 20 stays -10 and is not moved
    // up into the positive range.
    EXPECT_EQ(difference.PixelAt(1, 0), HSV161616Pixel(-10, -10, -10));
    HSV161616Image product(hsv);
    product *= HSV161616Pixel(200, 1, 1);
    EXPECT_EQ(product.PixelAt(2, 0).first, 40000 % 32767);
    HSV161616Image quotient(hsv);
    quotient /= HSV161616Pixel(-1, 1, 1);
    EXPECT_EQ(quotient.PixelAt(3, 0).first, 1);  // 32768 rem 32767
}

// A divisor pixel with every channel zero zeroes the whole pixel (the fourth byte too) and
// raises after the loop; one with only some channels zero zeroes those channels and is no
// zero divisor, in both forms.
TEST_F(OperatorTest, ColourZeroDivisors) {
    RGB888Image img = ImageOf<RGB888Image>({{10, 20, 30}, {10, 20, 30}, {10, 20, 30}});
    for (int x = 0; x < 3; ++x) img.PixelAt(x, 0).pad = 9;
    RGB888Image divisor = ImageOf<RGB888Image>({{0, 0, 0}, {0, 5, 0}, {2, 2, 2}});
    divisor.PixelAt(0, 0).pad = 1;  // not looked at
    EXPECT_EQ(ErrorOf([&] { img /= divisor; }), "[NumImage::operator /=] divide by zero error");
    EXPECT_EQ(img.PixelAt(0, 0), RGB888Pixel(0, 0, 0));
    EXPECT_EQ(img.PixelAt(0, 0).pad, 0);
    // Only the middle channel has a divisor, 20 / 5 = 4. The pixel keeps its fourth byte, while
    // the pixel with the all-zero divisor loses it.
    EXPECT_EQ(img.PixelAt(1, 0), RGB888Pixel(0, 4, 0));
    EXPECT_EQ(img.PixelAt(1, 0).pad, 9);
    EXPECT_EQ(img.PixelAt(2, 0), RGB888Pixel(5, 10, 15));

    HSV161616Image hsv = ImageOf<HSV161616Image>({{100, -100, 50}});
    EXPECT_EQ(ErrorOf([&] { hsv /= HSV161616Pixel(0, -3, 0); }), kNoError);
    EXPECT_EQ(hsv.PixelAt(0, 0), HSV161616Pixel(0, 33, 0));
    EXPECT_EQ(ErrorOf([&] { hsv /= HSV161616Pixel(0, 0, 0); }), "[NumImage::operator /=] divide by zero error");
    // The 33 from -100 / -3 is still there, which shows that the all-zero value was refused before
    // the loop; in an image divisor it would have zeroed the pixel.
    EXPECT_EQ(hsv.PixelAt(0, 0), HSV161616Pixel(0, 33, 0));
}

// ---- Behaviour shared by every pixel type.

namespace {
// Makes a pixel from one small number: the same k in each colour channel, k - ki for complex
// pixels, or k itself. The kinds are told apart by the nested type names they declare. For k other
// than 0 the complex pixel has two non-zero parts of opposite sign.
template <class T>
T Uniform(int k) {
    if constexpr (requires { typename T::ColorModel; }) {
        using C = typename T::Channel;
        return T(static_cast<C>(k), static_cast<C>(k), static_cast<C>(k));
    } else if constexpr (requires { typename T::value_type; }) {
        return T(static_cast<typename T::value_type>(k), static_cast<typename T::value_type>(-k));
    } else {
        return static_cast<T>(k);
    }
}
// The result of dividing a pixel by itself. Complex pixels need their own branch because
// Uniform(1) is 1 - i for them.
template <class T>
T One() {
    if constexpr (requires { typename T::value_type; }) return T(1, 0);
    else return Uniform<T>(1);
}

// A pattern with zero divisors scattered over the whole image.
template <class Img>
void FillPattern(Img& img, int salt) {
    using T = typename Img::PixelType;
    T* p = img.GetFirstPixelPtr();
    // Zeros fall on indexes 0, 997, 1994 and so on whatever the salt, so an image of fewer than
    // 998 pixels has just the first one zero. The other values run from 1 to 97; they fit a signed
    // byte, so none wraps to an unwanted zero. With salt 4, pixel 1 gets (31 + 4) % 97 + 1 = 36.
    for (std::int64_t i = 0; i < img.NrPixels(); ++i)
        p[i] = i % 997 == 0 ? T{} : Uniform<T>(static_cast<int>((i * 31 + salt) % 97) + 1);
}

template <class Img>
class AllTypesOperatorTest : public OperatorTest {};
using korv_test::AllImageClasses;
TYPED_TEST_SUITE(AllTypesOperatorTest, AllImageClasses);

// Limits the typed tests to operators the class has, so that ApplyImage and ApplyValue do not end
// in FAIL.
template <class Img>
std::vector<Op> OperatorsOf() {
    if constexpr (kIsIntImage<Img>)
        return {Op::Multiply, Op::Plus, Op::Minus, Op::Divide, Op::Modulo, Op::And, Op::Or, Op::ExOr};
    else return {Op::Multiply, Op::Plus, Op::Minus, Op::Divide};
}

std::string SizeError(Op op) {
    // Indexed by Op, so the entries must stay in the order of the enum. The four integer-only
    // operators report under IntImage.
    const char* names[] = {"NumImage::operator *=", "NumImage::operator +=", "NumImage::operator -=",
                           "NumImage::operator /=", "IntImage::operator %=", "IntImage::operator &=",
                           "IntImage::operator |=", "IntImage::operator ^="};
    return "[" + std::string(names[static_cast<int>(op)]) + "] height and/or width do not match";
}
// The remainder reports a zero divisor under NumImage although its size error names IntImage, so
// the two texts cannot share one table. For other operators zero is a normal operand and no error
// is expected.
std::string ZeroError(Op op) {
    return op == Op::Divide   ? "[NumImage::operator /=] divide by zero error"
           : op == Op::Modulo ? "[NumImage::operator %=] divide by zero error"
                              : kNoError;
}
}  // namespace

TYPED_TEST(AllTypesOperatorTest, SizeMismatchLeavesTheTargetUnchanged) {
    for (Op op : OperatorsOf<TypeParam>()) {
        // Both shapes have 20 pixels, so comparing pixel counts would not be enough. Pixel 0 of
        // the source is zero, so for a division the size check must also come before any search
        // for zero divisors.
        TypeParam target(4, 5), source(5, 4);
        FillPattern(target, 1);
        FillPattern(source, 2);
        const TypeParam before(target);
        EXPECT_EQ(ErrorOf([&] { ApplyImage(op, target, source); }), SizeError(op));
        EXPECT_TRUE(SameBytes(target, before));
    }
}

TYPED_TEST(AllTypesOperatorTest, EmptyImagesPassExceptForAZeroValue) {
    using T = typename TypeParam::PixelType;
    for (Op op : OperatorsOf<TypeParam>()) {
        TypeParam target(0, 0), source(0, 0);
        EXPECT_EQ(ErrorOf([&] { ApplyImage(op, target, source); }), kNoError);
        // The value is checked even when there is no pixel to divide, whereas the image form above
        // finds no zero divisor in an empty source.
        EXPECT_EQ(ErrorOf([&] { ApplyValue(op, target, T{}); }), ZeroError(op));
        EXPECT_EQ(ErrorOf([&] { ApplyValue(op, target, Uniform<T>(3)); }), kNoError);
    }
}

TYPED_TEST(AllTypesOperatorTest, ZeroValueDivisorRaisesBeforeTheLoop) {
    using T = typename TypeParam::PixelType;
    for (Op op : {Op::Divide, Op::Modulo}) {
        // Skipped at run time, yet the loop body still compiles for every class in the list,
        // because ApplyValue discards the integer operators itself.
        if (op == Op::Modulo && !kIsIntImage<TypeParam>) continue;
        TypeParam img(3, 4);
        FillPattern(img, 5);
        const TypeParam before(img);
        EXPECT_EQ(ErrorOf([&] { ApplyValue(op, img, T{}); }), ZeroError(op));
        EXPECT_TRUE(SameBytes(img, before));
    }
}

TYPED_TEST(AllTypesOperatorTest, DividedByItselfGivesOneOrZero) {
    using T = typename TypeParam::PixelType;
    TypeParam img(2, 3);
    FillPattern(img, 4);  // pixel 0 is zero
    // Leaves integer, real and colour pixels as they are, but divides complex ones by 1 - i.
    img /= Uniform<T>(1);
    // Target and source are the same object here, so both operands of a pixel must be read before
    // its result is stored.
    EXPECT_EQ(ErrorOf([&] { img /= img; }), "[NumImage::operator /=] divide by zero error");
    EXPECT_EQ(img.PixelAt(0, 0), T{});
    for (int x = 1; x < 3; ++x) EXPECT_EQ(img.PixelAt(x, 0), One<T>());
    for (int x = 0; x < 3; ++x) EXPECT_EQ(img.PixelAt(x, 1), One<T>());
}

TYPED_TEST(AllTypesOperatorTest, ValueMayBeOneOfTheTargetsPixels) {
    using T = typename TypeParam::PixelType;
    TypeParam img(1, 3), reference(1, 3);
    FillPattern(img, 7);
    FillPattern(reference, 7);
    // Copied out beforehand, because after the next line that pixel holds the product and no
    // longer the factor.
    const T last = img.PixelAt(2, 0);
    img *= img.PixelAt(2, 0);  // every pixel gets the value the last pixel had before the call
    reference *= last;
    EXPECT_TRUE(SameBytes(img, reference));
}

// Any split of the index range gives the same result: the parallel loops (multi-core forced on)
// match the calling-thread loops (calibration factor 0), the zero-divisor flag included.
TYPED_TEST(AllTypesOperatorTest, ParallelAndSerialLoopsAgree) {
    using T = typename TypeParam::PixelType;
    const T value = Uniform<T>(3);
    for (Op op : OperatorsOf<TypeParam>()) {
        // 37 * 203 = 7511 pixels hold eight zero divisors, at 0, 997 and so on up to 6979.
        TypeParam source(37, 203);  // zero divisors land in several threads' blocks
        FillPattern(source, 11);
        TypeParam results[2][2];  // [parallel][image form, value form]
        std::string errors[2];
        for (int parallel = 0; parallel < 2; ++parallel) {
            mcpCalib.autoMultiCore = parallel == 0;  // factor 0 keeps it on the calling thread
            TypeParam& byImage = results[parallel][0];
            TypeParam& byValue = results[parallel][1];
            byImage.Resize(source.GetHeightWidth());
            byValue.Resize(source.GetHeightWidth());
            FillPattern(byImage, 3);
            FillPattern(byValue, 3);
            errors[parallel] = ErrorOf([&] { ApplyImage(op, byImage, source); });
            ApplyValue(op, byValue, value);
        }
        // The serial error is checked against the expected text first; otherwise two runs that
        // both failed to raise would still agree.
        EXPECT_EQ(errors[0], ZeroError(op));
        EXPECT_EQ(errors[1], errors[0]);
        EXPECT_TRUE(SameBytes(results[0][0], results[1][0]));
        EXPECT_TRUE(SameBytes(results[0][1], results[1][1]));
    }
}

TEST_F(OperatorTest, Int32ImageWithOneZeroDivisorKeepsEveryOtherQuotient) {
    for (bool parallel : {false, true}) {
        mcpCalib.autoMultiCore = !parallel;
        Int32Image target(300, 300), source(300, 300);
        // The last-pixel pointer points at the final pixel itself, so one is added to get the end
        // of the range.
        std::fill(target.GetFirstPixelPtr(), target.GetLastPixelPtr() + 1, 1000);
        std::fill(source.GetFirstPixelPtr(), source.GetLastPixelPtr() + 1, 7);
        source.PixelAt(123, 201) = 0;
        EXPECT_EQ(ErrorOf([&] { target /= source; }), "[NumImage::operator /=] divide by zero error");
        EXPECT_EQ(target.PixelAt(123, 201), 0);
        // 1000 / 7 = 142, expected in all 89999 pixels but the one with the zero divisor. The
        // count catches a loop that drops the rest of a vector or of a thread's block along with
        // that pixel.
        EXPECT_EQ(std::count(target.GetFirstPixelPtr(), target.GetLastPixelPtr() + 1, 142), 300 * 300 - 1);

        // The division overwrote the target, so it is filled again; the source still holds its
        // zero. -1000 = -142 * 7 - 6, hence the remainder -6 counted below.
        std::fill(target.GetFirstPixelPtr(), target.GetLastPixelPtr() + 1, -1000);
        EXPECT_EQ(ErrorOf([&] { target %= source; }), "[NumImage::operator %=] divide by zero error");
        EXPECT_EQ(target.PixelAt(123, 201), 0);
        EXPECT_EQ(std::count(target.GetFirstPixelPtr(), target.GetLastPixelPtr() + 1, -6), 300 * 300 - 1);
    }
}

TEST_F(OperatorTest, MultiChannelImagesCombineValueByValue) {
    Int16Image target(2, 6), source(2, 6);
    // Only the target is set to three channels. The operator runs over all 2 * 6 stored values,
    // not over groups of three, so value i becomes i + 100 * i.
    target.SetNrChans(3);
    for (int i = 0; i < 12; ++i) {
        target.GetFirstPixelPtr()[i] = static_cast<short>(i);
        source.GetFirstPixelPtr()[i] = static_cast<short>(100 * i);
    }
    target += source;
    EXPECT_EQ(target.GetNrChans(), 3);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(target.GetFirstPixelPtr()[i], 101 * i);
}

TEST_F(OperatorTest, OperatorsKeepTheConnectivity) {
    ByteImage img(2, 2), other(2, 2);
    img.SetConnected(Connected::FourConnected);
    img |= other;
    img += static_cast<unsigned char>(1);
    EXPECT_EQ(img.GetConnected(), Connected::FourConnected);
}
