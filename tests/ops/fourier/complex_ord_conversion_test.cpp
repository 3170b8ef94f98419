/*
 * Checks the conversions between complex and ordinal images in both directions, and the words of
 * the enum that picks which view of a complex number is stored. The value tables go through View,
 * which converts a single pixel into a type chosen at run time; the other tests call the
 * conversions directly to check size, precision and refusal of an empty source.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <sstream>
#include <type_traits>

#include "core/image_type_names.h"
#include "ops/fourier/complex_ord_conversion.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;

namespace {

using korv_test::WithOrdClass;

// The view of one complex pixel of a ComplexImage<C>, stored into type `to`, read as double.
template <class C>
double View(C z, ConvComplex conv, ImageType to) {
    ComplexImage<C> src(1, 1);
    src.PixelAt(0, 0) = z;
    double result = 0;
    // WithOrdClass turns the run-time type into a tag whose nested type is the image class, so one
    // table can cover all the destinations.
    WithOrdClass(to, [&](auto destClass) {
        typename decltype(destClass)::type dest;
        ConvertComplexToOrdImage(src, dest, conv);
        result = static_cast<double>(dest.PixelAt(0, 0));
    });
    return result;
}

using CF = std::complex<float>;
using CD = std::complex<double>;

}  // namespace

TEST(ConvertComplexToOrdImage, ViewsStoredByThePlainCast) {
    using T = ImageType;
    using V = ConvComplex;
    struct Case { CD z; V conv; T to; double expected; };
    // The cast cuts the fraction and keeps the low bits: -2.7 becomes -2, which is 254 as a byte,
    // and 300 becomes 300 - 256 = 44. Power into an integer type squares the magnitude after it
    // has been cut: 2.7 gives 2 * 2 = 4, not 7, and (1, 1) gives 1, not 2. The square wraps as
    // well: 20 * 20 = 400 is stored as 144 in a byte.
    const Case cases[] = {
        {{-2.7, 5}, V::Real, T::Int8, -2},       {{-2.7, 5}, V::Real, T::Byte, 254},
        {{-2.7, 5}, V::Imaginary, T::Int16, 5},  {{300, 0}, V::Real, T::Byte, 44},
        {{300, 0}, V::Real, T::Int8, 44},        {{300, 0}, V::Real, T::Int16, 300},
        {{1, 1}, V::Magnitude, T::Int32, 1},     {{1, 1}, V::Power, T::Int32, 1},
        {{-1, 0}, V::Phase, T::Int16, 3},        {{0, -1}, V::Phase, T::Int32, -1},
        {{0, -1}, V::Phase, T::Double, -1.5707963267948966},
        {{20, 0}, V::Power, T::Byte, 144},       {{2.7, 0}, V::Power, T::Int16, 4},
        {{50000, 0}, V::Power, T::Int32, 2500000000.0 - 4294967296.0},  // 32-bit wrap-around
        {{std::numeric_limits<double>::quiet_NaN(), 0}, V::Real, T::Int32, -2147483648.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(View(c.z, c.conv, c.to), c.expected)
            << c.z << " view " << static_cast<int>(c.conv) << " into " << ImageTypeName(c.to);

    // The magnitude is scaled, so huge parts do not overflow on the way.
    EXPECT_DOUBLE_EQ(View(CD(1e300, 1e300), V::Magnitude, T::Double), 1e300 * std::sqrt(2.0));
    for (T to : {T::Byte, T::Int8, T::Int16, T::Int32, T::Float, T::Double}) {
        EXPECT_EQ(View(CF(3, 4), V::Magnitude, to), 5) << ImageTypeName(to);
        EXPECT_EQ(View(CD(3, 4), V::Power, to), 25) << ImageTypeName(to);
    }
}

TEST(ConvertComplexToOrdImage, FloatSourcesComputeInSinglePrecision) {
    EXPECT_EQ(View(CF(1, 1), ConvComplex::Magnitude, ImageType::Float), 1.41421354f);
    // The magnitude is first rounded to 1.41421354 and then squared, which falls just short of 2;
    // summing the squared parts would give exactly 2.
    EXPECT_EQ(View(CF(1, 1), ConvComplex::Power, ImageType::Float), 1.99999988f);
    EXPECT_EQ(View(CF(-1, 0), ConvComplex::Phase, ImageType::Float), 3.14159274f);
    // A single-precision result is widened exactly into a DoubleImage.
    EXPECT_EQ(View(CF(1, 1), ConvComplex::Magnitude, ImageType::Double), static_cast<double>(1.41421354f));
}

TEST(ConvertComplexToOrdImage, DestTakesTheSourceSize) {
    ComplexDoubleImage src(2, 3);
    // The constructor takes the height first but PixelAt takes x first, so (2, 1) is the last
    // pixel of this 2 x 3 image.
    src.PixelAt(2, 1) = CD(6, 8);
    ByteImage dest(7, 7);
    ConvertComplexToOrdImage(src, dest, ConvComplex::Magnitude);
    EXPECT_TRUE(dest.SameHeightWidth(2, 3));
    EXPECT_EQ(dest.PixelAt(2, 1), 10);
}

TEST(ConvertOrdToComplexImage, ValueBecomesTheRealPart) {
    Int32Image src(1, 2);
    src.PixelAt(0, 0) = 16777217;
    src.PixelAt(1, 0) = -3;
    ComplexFloatImage toFloat;
    ComplexDoubleImage toDouble(5, 1);
    ConvertOrdToComplexImage(src, toFloat);
    ConvertOrdToComplexImage(src, toDouble);
    EXPECT_EQ(toFloat.PixelAt(0, 0), CF(16777216.0f, 0));
    EXPECT_EQ(toDouble.PixelAt(0, 0), CD(16777217.0, 0));
    EXPECT_EQ(toDouble.PixelAt(1, 0), CD(-3, 0));
    EXPECT_TRUE(toDouble.SameHeightWidth(1, 2));
}

TEST(ComplexOrdConversion, UninitialisedSourceLeavesDest) {
    ComplexFloatImage emptyComplex;
    DoubleImage emptyOrd, dest(1, 1);
    dest.PixelAt(0, 0) = 4.5;
    try {
        // FAIL returns from the test when nothing is thrown; the 4.5 checked afterwards shows that
        // the refusal came before any write.
        ConvertComplexToOrdImage(emptyComplex, dest, ConvComplex::Real);
        FAIL();
    } catch (const QZ_Korvcore_V3::Error& e) {
        EXPECT_STREQ(e.what(), "[ConvertComplexToOrdImage] src is not initialised");
    }
    EXPECT_EQ(dest.PixelAt(0, 0), 4.5);
    ComplexDoubleImage complexDest(1, 1);
    try {
        ConvertOrdToComplexImage(emptyOrd, complexDest);
        FAIL();
    } catch (const QZ_Korvcore_V3::Error& e) {
        EXPECT_STREQ(e.what(), "[ConvertOrdToComplexImage] src is not initialised");
    }
    EXPECT_TRUE(complexDest.SameHeightWidth(1, 1));
}

TEST(ConvComplex, Words) {
    // The words are case-sensitive: "Power" is accepted here, while "power" is refused below.
    EXPECT_EQ(QZ_Util::StrToEnum<ConvComplex>("Power"), 4);
    EXPECT_EQ(QZ_Util::EnumToStr<ConvComplex>(2), "Magnitude");
    std::istringstream in("Phase power");
    ConvComplex conv{};
    in >> conv;
    EXPECT_EQ(conv, ConvComplex::Phase);
    try {
        in >> conv;
        FAIL();
    } catch (const QZ_Util::Error& e) {
        EXPECT_STREQ(e.what(), "[StrToEnum] illegal value for parameter, value = power");
    }
    // A refused word both throws and leaves the stream bad, so a caller that catches the error has
    // to clear the stream before reading on.
    EXPECT_TRUE(in.bad());
    std::ostringstream out;
    out << ConvComplex::Imaginary;
    EXPECT_EQ(out.str(), "Imaginary");
}
