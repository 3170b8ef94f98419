/*
 * Checks in-place pixel operations (contrast stretch, clip, absolute value, gamma and inversion)
 * against small images whose results are worked out by hand. The first tests build one typed
 * image, run an operation and compare its pixels exactly. The later ones hand rows of doubles and
 * a run-time pixel type to After, which applies a generic lambda, and compare through SameValues.
 * The chosen values sit where types differ: truncation, the ends of the integer ranges, NaN and
 * infinity, one-value images and reversed bounds. Tests share no state, so their order does not
 * matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "ops/ordinal/point_operations.h"
#include "tests/ops/ordinal/ordinal_cases.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
using korv_test::Row;
using korv_test::Values;

namespace {
using korv_test::kNaN;
}  // namespace

TEST(ClipPixelValue, BoundsAreInclusiveAndTestedInOrder) {
    auto img = Row<Int16Image>({9, 10, 20, 21, -5});
    ClipPixelValue(img, short(10), short(20));
    EXPECT_EQ(Values(img), (std::vector<short>{10, 10, 20, 20, 10}));

    // With low 20 above high 10, the low test comes first and its result is not tested against
    // high again: 19 becomes 20 and stays there. 20 is not below low but is above high, so it
    // becomes 10.
    auto reversed = Row<ByteImage>({19, 20, 30});
    ClipPixelValue(reversed, static_cast<unsigned char>(20), static_cast<unsigned char>(10));
    EXPECT_EQ(Values(reversed), (std::vector<unsigned char>{20, 10, 10}));
}

// Comparisons with NaN are false, so a NaN bound lets pixels through on its side. The second call
// works on the first one's result, which is why 10.0 is still the largest value.
TEST(ClipPixelValue, NaNBoundsSetNoLimit) {
    auto img = Row<DoubleImage>({-1e9, 5.0, 1e9});
    ClipPixelValue(img, kNaN, 10.0);
    EXPECT_EQ(Values(img), (std::vector<double>{-1e9, 5.0, 10.0}));
    ClipPixelValue(img, 0.0, kNaN);
    EXPECT_EQ(Values(img), (std::vector<double>{0.0, 5.0, 10.0}));
}

TEST(ContrastStretch, IntegerResultsAreTruncated) {
    auto img = Row<ByteImage>({0, 100, 253});
    ContrastStretch(img, static_cast<unsigned char>(0), static_cast<unsigned char>(128));
    EXPECT_EQ(Values(img), (std::vector<unsigned char>{0, 50, 127}));  // 253 x (128 / 253) is just below 128

    // The range 3 to 10 gives a scale of 255 / 7, so 5 maps to 2 x 36.43 = 72.86 and is stored as
    // 72, where rounding would give 73.
    auto narrow = Row<ByteImage>({3, 10, 5});
    ContrastStretch(narrow, static_cast<unsigned char>(0), static_cast<unsigned char>(255));
    EXPECT_EQ(Values(narrow), (std::vector<unsigned char>{0, 255, 72}));
}

// Here max - min is 0 and no scale exists, so the pixels must stay at 42 instead of moving to a
// bound or passing through a division by zero.
TEST(ContrastStretch, OneValueImageIsUnchanged) {
    auto img = Row<Int32Image>({42, 42, 42});
    ContrastStretch(img, 0, 255);
    EXPECT_EQ(Values(img), (std::vector<int>{42, 42, 42}));
}

// The scale is negative: (-100 - 100) / 20 = -10, so 0 goes to 100 + 10 x -10 = 0 and the smallest
// pixel gets the first bound.
TEST(ContrastStretch, ReversedBoundsReverseTheOrder) {
    auto img = Row<Int8Image>({-10, 0, 10});
    ContrastStretch(img, char(100), char(-100));
    EXPECT_EQ(Values(img), (std::vector<char>{100, 0, -100}));
}

// The span is 4294967295, too wide for a 32-bit int, so the differences need a wider type. Pixel 0
// lies 2147483648 above the minimum and maps to just over 127.5, stored as 127.
TEST(ContrastStretch, FullInt32SpanDoesNotOverflow) {
    auto img = Row<Int32Image>({std::numeric_limits<int>::min(), 0, std::numeric_limits<int>::max()});
    ContrastStretch(img, 0, 255);
    EXPECT_EQ(Values(img), (std::vector<int>{0, 127, 255}));
}

// Real pixels keep their fractions. The values are picked so that exact comparison holds: 255 /
// 0.75 is 340, and 0.25 x 340 is 85.
TEST(ContrastStretch, RealTypes) {
    auto d = Row<DoubleImage>({0.25, 0.5, 1.0});
    ContrastStretch(d, 0.0, 255.0);
    EXPECT_EQ(Values(d), (std::vector<double>{0.0, 85.0, 255.0}));
    auto f = Row<FloatImage>({1.0f, 2.0f, 3.0f});
    ContrastStretch(f, -1.0f, 1.0f);
    EXPECT_EQ(Values(f), (std::vector<float>{-1.0f, 0.0f, 1.0f}));
}

TEST(PointOperations, UninitialisedImage) {
    FloatImage empty;
    // FAIL ends the test when nothing is thrown. Catching Error by type also fixes the exception
    // class, since another exception would leave the test body and be reported as a failure.
    try {
        ContrastStretch(empty, 0.0f, 1.0f);
        FAIL();
    } catch (const QZ_Korvcore_V3::Error& e) {
        EXPECT_STREQ(e.what(), "[ContrastStretch] image is not initialised");
    }
    try {
        ClipPixelValue(empty, 0.0f, 1.0f);
        FAIL();
    } catch (const QZ_Korvcore_V3::Error& e) {
        EXPECT_STREQ(e.what(), "[ClipPixelValue] image is not initialised");
    }
}

namespace {
using korv_test::After;
using korv_test::ErrorOf;
using korv_test::PixelOf;
using korv_test::Px;
using korv_test::SameValues;
using T = ImageType;
using korv_test::kInf;
using korv_test::kIntMin;
using korv_test::kIntMax;
using korv_test::kOrdTypes;

// Pixels are held as doubles because a double represents every value of the 8-, 16- and 32-bit
// integers and of float exactly, so one table can mix the types.
struct PointCase {
    T type;
    std::vector<double> before, after;
};

// op is called with the image class that belongs to c.type, so it has to be a generic lambda. A
// failure names only the operation and the type, not which of several rows of that type it was.
void ExpectCases(const char* what, const std::vector<PointCase>& cases, auto op) {
    for (const auto& c : cases)
        EXPECT_TRUE(SameValues(After(c.type, c.before, op), c.after)) << what << " on " << ImageTypeName(c.type);
}
}  // namespace

// The absolute value of -128 is 128, which does not fit the signed 8-bit type and wraps back to
// -128; the 16- and 32-bit minimums behave alike.
TEST(Abs, SignedMinimumStaysAndRealsLoseTheirSign) {
    ExpectCases("Abs", {
        {T::Int8, {-128, -5, 0, 7}, {-128, 5, 0, 7}},
        {T::Int16, {-32768, -1, 32767}, {-32768, 1, 32767}},
        {T::Int32, {kIntMin, -7, 7}, {kIntMin, 7, 7}},
        {T::Byte, {0, 200, 255}, {0, 200, 255}},
        {T::Float, {-2.5, -kInf, kNaN, 3}, {2.5, kInf, kNaN, 3}},
        {T::Double, {-2.5, -kInf, kNaN, 3}, {2.5, kInf, kNaN, 3}},
    }, [](auto& img) { Abs(img); });

    // -0.0 compares equal to 0.0, so only the sign bit can show that the sign was removed.
    auto zero = Row<DoubleImage>({-0.0});
    Abs(zero);
    EXPECT_FALSE(std::signbit(zero.PixelAt(0, 0)));
}

TEST(ClipPixelValue, SameRuleForEveryType) {
    for (T type : kOrdTypes) {
        EXPECT_TRUE(SameValues(After(type, {9, 10, 15, 20, 21},
                                     [](auto& img) { ClipPixelValue(img, Px<PixelOf<decltype(img)>>(10), Px<PixelOf<decltype(img)>>(20)); }),
                               {10, 10, 15, 20, 20})) << ImageTypeName(type);
        // low above high: below low becomes low, everything else high.
        EXPECT_TRUE(SameValues(After(type, {19, 20, 25},
                                     [](auto& img) { ClipPixelValue(img, Px<PixelOf<decltype(img)>>(20), Px<PixelOf<decltype(img)>>(10)); }),
                               {20, 10, 10})) << ImageTypeName(type);
    }
    // Unsigned order for bytes; a NaN pixel is never clipped.
    EXPECT_TRUE(SameValues(After(T::Byte, {127, 128, 255}, [](auto& img) { ClipPixelValue(img, PixelOf<decltype(img)>(128), PixelOf<decltype(img)>(200)); }),
                           {128, 128, 200}));
    // Both bound tests are false for NaN, so that pixel passes unchanged while -1 beside it is
    // raised to 0.
    EXPECT_TRUE(SameValues(After(T::Float, {kNaN, -1}, [](auto& img) { ClipPixelValue(img, Px<PixelOf<decltype(img)>>(0), Px<PixelOf<decltype(img)>>(1)); }), {kNaN, 0}));
}

TEST(ContrastStretch, OneValueImagesOfEveryTypeStayAsTheyAre) {
    for (T type : kOrdTypes) {
        auto op = [](auto& img) { ContrastStretch(img, Px<PixelOf<decltype(img)>>(0), Px<PixelOf<decltype(img)>>(100)); };
        EXPECT_TRUE(SameValues(After(type, {42, 42}, op), {42, 42})) << ImageTypeName(type);
    }
}

// Bounds equal to the image's own extremes: every integer pixel stays (at the ends of each type
// too), while a real pixel can still move, since v - min rounds in the pixel's precision.
TEST(ContrastStretch, OntoTheImagesOwnRange) {
    const auto ontoOwnRange = [](auto& img) {
        using P = PixelOf<decltype(img)>;
        // The bounds come from the pixels themselves, so the image must hold at least one pixel
        // and no NaN, which would break the ordering minmax_element relies on.
        const P* p = img.GetFirstPixelPtr();
        const auto [min, max] = std::minmax_element(p, p + img.NrPixels());
        ContrastStretch(img, *min, *max);
    };
    // The scale is exactly 1 here, so only the subtraction can lose anything: 1e-8 - (-3) rounds
    // to 3 in float, and 3 - 3 gives 0. For double, 1e-17 is lost in the same way.
    ExpectCases("ContrastStretch onto its own range", {
        {T::Byte, {0, 77, 255}, {0, 77, 255}},
        {T::Int8, {-128, -1, 0, 127}, {-128, -1, 0, 127}},
        {T::Int16, {-32768, 5, 32767}, {-32768, 5, 32767}},
        {T::Int32, {kIntMin, -1, 0, kIntMax}, {kIntMin, -1, 0, kIntMax}},
        {T::Int32, {3, 7, 50}, {3, 7, 50}},
        {T::Float, {-3, 1e-8, 1}, {-3, 0, 1}},
        {T::Double, {-3, 1e-17, 1}, {-3, 0, 1}},
    }, ontoOwnRange);
}

TEST(Gamma, MapsOverTheImagesRange) {
    auto gamma = [](double g) { return [g](auto& img) { Gamma(img, g); }; };
    // Each pixel is scaled to 0..1 over the image's range, raised to the exponent and scaled back:
    // in 1..3 the pixel 2 becomes 0.5, then 0.25, then 1 + 0.25 x 2 = 1.5.
    ExpectCases("Gamma 2", {
        {T::Byte, {0, 128, 255}, {0, 64, 255}},  // pow(128 / 255, 2) x 255 is 64.25...
        {T::Float, {1, 2, 3}, {1, 1.5, 3}},
    }, gamma(2));
    // With gamma 1 the double round trip can lower an integer pixel by one.
    ExpectCases("Gamma 1", {
        {T::Byte, {0, 29, 100}, {0, 28, 100}},
        {T::Int32, {kIntMin, 0, kIntMax}, {kIntMin, 0, kIntMax}},
    }, gamma(1));
    // pow(x, 0) is 1 even for x = 0, so the minimum too ends up at the maximum.
    ExpectCases("Gamma 0", {
        {T::Int16, {-5, 0, 10}, {10, 10, 10}},
        {T::Double, {-5, 0, 10}, {10, 10, 10}},
    }, gamma(0));
    // pow(0, -1) is infinite: the plain cast gives the indefinite integer, the reals keep it.
    ExpectCases("Gamma -1", {
        {T::Int32, {0, 50, 100}, {kIntMin, 200, 100}},
        {T::Double, {0, 50, 100}, {kInf, 200, 100}},
    }, gamma(-1));
    // NaN exponent: NaN everywhere but at max (pow(1, NaN) is 1); NaN keeps low bits 0.
    ExpectCases("Gamma NaN", {{T::Byte, {0, 50, 100}, {0, 0, 100}}}, gamma(kNaN));
    // A one-value image has no range to scale over (0 / 0 would be NaN), so it must come back
    // unchanged in every type.
    for (T type : kOrdTypes) EXPECT_TRUE(SameValues(After(type, {42, 42, 42}, gamma(2)), {42, 42, 42}));
}

TEST(Invert, MirrorsTheImagesRange) {
    // The result is min + max - v: for 10..250 the pixel 20 becomes 240, and for the full 8-bit
    // signed range 0 becomes -1. The NaN pixel counts neither as min nor as max, so its neighbours
    // still swap.
    ExpectCases("Invert", {
        {T::Int8, {-128, 0, 127}, {127, -1, -128}},
        {T::Byte, {10, 20, 250}, {250, 240, 10}},
        {T::Int16, {42, 42}, {42, 42}},
        {T::Int32, {kIntMin, 0, kIntMax}, {kIntMax, -1, kIntMin}},
        // min + max leaves 32 bits; the result does not.
        {T::Int32, {2147483000, 2147483647, 2147483600}, {2147483647, 2147483000, 2147483047}},
        {T::Float, {1.0, 1.5, 3.0}, {3.0, 2.5, 1.0}},
        {T::Double, {-1.0, kNaN, 1.0}, {1.0, kNaN, -1.0}},
    }, [](auto& img) { Invert(img); });
}

// Default-constructed images hold no pixels. The message carries the name of the operation called
// and is the same for integer and real images.
TEST(PointOperations, EveryOperationRefusesAnUninitialisedImage) {
    ByteImage b;
    Int32Image i;
    DoubleImage d;
    EXPECT_EQ(ErrorOf([&] { Abs(b); }), "[Abs] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { Abs(d); }), "[Abs] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { Gamma(i, 2.0); }), "[Gamma] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { Invert(d); }), "[Invert] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { ClipPixelValue(i, 0, 1); }), "[ClipPixelValue] image is not initialised");
}
