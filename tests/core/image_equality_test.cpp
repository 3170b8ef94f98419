/*
 * Checks == and != on images, first over a shared list of image classes and then on a few classes
 * where equal bytes and equal values part ways. The typed tests start from two images filled with
 * the same samples and change one property at a time, so a failure points at that property.
 * Comparing with an image that has no pixels depends on which side it stands.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "base/error.h"
#include "core/image_classes.h"
#include "pixel_samples.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;
using korv_test::FillSamples;

namespace {

template <class Img>
class ImageEqualityTest : public ::testing::Test {};
using korv_test::AllImageClasses;
TYPED_TEST_SUITE(ImageEqualityTest, AllImageClasses);

}  // namespace

TYPED_TEST(ImageEqualityTest, EveryPixelCounts) {
    TypeParam a(3, 4), b(3, 4);
    FillSamples(a);
    FillSamples(b);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    // Byte 0 belongs to the value in every pixel type; the first and the last pixel are compared too.
    for (std::int64_t index : {std::int64_t{0}, std::int64_t{5}, a.NrPixels() - 1}) {
        TypeParam changed(b);
        // One flipped bit must be enough. Of the 12 pixels the loop touches indexes 0, 5 and 11,
        // each time in a fresh copy of b.
        reinterpret_cast<unsigned char*>(changed.GetFirstPixelPtr() + index)[0] ^= 1;
        EXPECT_FALSE(a == changed) << index;
        EXPECT_TRUE(a != changed) << index;
    }
}

TYPED_TEST(ImageEqualityTest, SizeAndBandCountCount) {
    TypeParam a(3, 4), transposed(4, 3);
    FillSamples(a);
    FillSamples(transposed);  // the same twelve values
    EXPECT_FALSE(a == transposed);
    TypeParam bands(a);
    bands.SetNrChans(3);
    EXPECT_FALSE(a == bands);
    a.SetNrChans(3);
    EXPECT_TRUE(a == bands);
}

TYPED_TEST(ImageEqualityTest, OnlyTheOtherImageMustHavePixels) {
    TypeParam empty, full(2, 2);
    try {
        (void)(full == empty);
        FAIL() << "no error";
    } catch (const QZ_Korvcore_V3::Error& e) {
        EXPECT_STREQ(e.what(), "[NumImage::operator==] image is not initialised");
    }
    // With the empty image on the left the same pair just compares unequal, so the order of the
    // operands decides whether the call throws.
    EXPECT_FALSE(empty == full);
    EXPECT_TRUE(empty != full);
}

TEST(ImageEquality, FloatingPixelsCompareAsNumbers) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double a, b;
        bool equal;
    };
    // A comparison of raw bytes would fail the first two rows: identical NaN bits would count as
    // equal, and 0.0 and -0.0 differ in their sign bit.
    const Case cases[] = {{nan, nan, false}, {0.0, -0.0, true}, {1.0, 1.0, true}, {1.0, nan, false}};
    for (const auto& c : cases) {
        FloatImage fa(1, 2), fb(1, 2);
        DoubleImage da(1, 2), db(1, 2);
        ComplexFloatImage ca(1, 2), cb(1, 2);
        fa.PixelAt(1, 0) = static_cast<float>(c.a);
        fb.PixelAt(1, 0) = static_cast<float>(c.b);
        da.PixelAt(1, 0) = c.a;
        db.PixelAt(1, 0) = c.b;
        ca.PixelAt(1, 0) = {1.0f, static_cast<float>(c.a)};
        cb.PixelAt(1, 0) = {1.0f, static_cast<float>(c.b)};
        EXPECT_EQ(fa == fb, c.equal) << c.a << " " << c.b;
        EXPECT_EQ(da == db, c.equal) << c.a << " " << c.b;
        EXPECT_EQ(ca == cb, c.equal) << c.a << " " << c.b;
    }
}

TEST(ImageEquality, TheFourthByteOfColourPixelsIsNoChannel) {
    RGB888Image a(1, 2), b(1, 2);
    a.PixelAt(0, 0) = b.PixelAt(0, 0) = RGB888Pixel(1, 2, 3);
    b.PixelAt(0, 0).pad = 0xAB;
    EXPECT_TRUE(a == b);
    b.PixelAt(1, 0).first = 1;
    EXPECT_FALSE(a == b);
    YUV161616Image c(1, 1), d(1, 1);
    d.PixelAt(0, 0).first = -1;
    EXPECT_FALSE(c == d);
}
