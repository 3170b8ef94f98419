/*
 * Checks how pixel values turn into display bytes for a given LUT. Shown runs GrayScaleForDisplay
 * into a fresh ByteImage and returns its bytes, and ExpectPerLUT repeats that for the LUTs in
 * kAllLUTs. Byte and integer images are copied, shifted, clamped, cast or stretched with rounding;
 * real images are scaled with truncation; complex images are reduced to their power and then
 * scaled like real ones. The DoubleImageForDisplay tests cover the edge cases of that scaling:
 * zero, negative, constant, tiny and non-finite input.
 */
#include <gtest/gtest.h>

#include <complex>
#include <limits>
#include <vector>

#include "ops/display/gray_scale_for_display.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::Row;
using korv_test::Values;

namespace {
using Bytes = std::vector<unsigned char>;
// ExpectPerLUT pairs LUTs and expected pictures by position, so a change of order here means
// reordering the lists in the tests.
constexpr DisplayLUT kAllLUTs[] = {DisplayLUT::Default, DisplayLUT::Stretch, DisplayLUT::Clip, DisplayLUT::Binary, DisplayLUT::Labelled, DisplayLUT::FloatLinear, DisplayLUT::FloatLog};

Bytes Shown(const Image& src, DisplayLUT lut) {
    ByteImage dest(src.GetHeight(), src.GetWidth());
    GrayScaleForDisplay(src, lut, dest);
    EXPECT_TRUE(dest.SameHeightWidth(src));
    return Values(dest);
}

// The expected picture for each LUT, in the order of kAllLUTs.
void ExpectPerLUT(const Image& src, const std::vector<Bytes>& expected) {
    for (std::size_t i = 0; i < std::size(kAllLUTs); ++i)
        EXPECT_EQ(Shown(src, kAllLUTs[i]), expected[i]) << "LUT " << i;
}
}  // namespace

TEST(GrayScaleForDisplay, ByteImageIsCopiedAndStretchedOnlyByStretch) {
    const Bytes same = {0, 1, 2, 4};
    const Bytes stretched = {0, 64, 128, 255};  // rounded half up: 63.75 + 0.5
    ExpectPerLUT(Row<ByteImage>(same), {same, stretched, same, same, same, same, same});
}

TEST(GrayScaleForDisplay, ByteCopyTakesOverConnectivity) {
    auto src = Row<ByteImage>({3, 4});
    src.SetConnected(Connected::FourConnected);
    ByteImage dest(1, 2);
    GrayScaleForDisplay(src, DisplayLUT::Clip, dest);
    EXPECT_EQ(dest.GetConnected(), Connected::FourConnected);
}

TEST(GrayScaleForDisplay, WideIntegerImages) {
    // The range -10..300 is 310 wide, so 100 becomes 110 x 255 / 310 + 0.5 = 90.98, cut to 90.
    const Bytes stretched = {0, 8, 90, 255};
    const Bytes clamped = {0, 0, 100, 255};
    const Bytes lowBits = {246, 0, 100, 44};
    const Bytes folded = {246, 0, 100, 46};  // 300 mod 255 + 1
    const std::vector<Bytes> expected = {stretched, stretched, clamped, lowBits, folded, stretched, stretched};
    ExpectPerLUT(Row<Int16Image>({-10, 0, 100, 300}), expected);
    ExpectPerLUT(Row<Int32Image>({-10, 0, 100, 300}), expected);
}

TEST(GrayScaleForDisplay, LabelsFoldIntoOneTo255) {
    // A label above 255 becomes its value mod 255 plus 1, so it cannot turn into 0: 510 gives 0 +
    // 1, 766 gives 1 + 1 and 100000 gives 40 + 1.
    EXPECT_EQ(Shown(Row<Int16Image>({1, 255, 256, 510}), DisplayLUT::Labelled), (Bytes{1, 255, 2, 1}));
    EXPECT_EQ(Shown(Row<Int32Image>({0, 766, 100000}), DisplayLUT::Labelled), (Bytes{0, 2, 41}));
}

TEST(GrayScaleForDisplay, BinaryIntegerImageKeepsZeroAndOne) {
    const auto src = Row<Int16Image>({0, 1, 1});
    EXPECT_EQ(Shown(src, DisplayLUT::Binary), (Bytes{0, 1, 1}));
    EXPECT_EQ(Shown(src, DisplayLUT::Stretch), (Bytes{0, 255, 255}));
}

TEST(GrayScaleForDisplay, Int8ImagesAreShiftedBy128) {
    const auto full = Row<Int8Image>({-128, -1, 0, 127});
    // Adding 128 keeps the order of signed values, with -1 becoming 127, whereas the cast used by
    // Binary and Labelled turns -1 into 255, above the 127 that stays 127.
    const Bytes shifted = {0, 127, 128, 255};
    const Bytes cast = {128, 255, 0, 127};
    ExpectPerLUT(full, {shifted, shifted, shifted, cast, cast, shifted, shifted});
    // Stretch works on the shifted values: 118..138 becomes 0..255.
    EXPECT_EQ(Shown(Row<Int8Image>({-10, 0, 10}), DisplayLUT::Stretch), (Bytes{0, 128, 255}));
}

TEST(GrayScaleForDisplay, RealImages) {
    const Bytes linear = {0, 63, 127, 255};
    // The minimum 0 is raised to 2^-23, so the exponents run from -23 to 1: 0.5 gives 22 / 24 x
    // 255 = 233.75 and 1 gives 23 / 24 x 255 = 244.4, both truncated.
    const Bytes logarithmic = {0, 233, 244, 255};
    const std::vector<Bytes> expected = {linear, linear, linear, linear, linear, linear, logarithmic};
    ExpectPerLUT(Row<FloatImage>({0.0f, 0.5f, 1.0f, 2.0f}), expected);
    ExpectPerLUT(Row<DoubleImage>({0.0, 0.5, 1.0, 2.0}), expected);
}

TEST(GrayScaleForDisplay, ComplexImagesShowTheirPower) {
    const Bytes linear = {255, 0, 10};  // powers 25, 0, 1
    const Bytes logarithmic = {255, 0, 212};
    const std::vector<Bytes> expected = {linear, linear, linear, linear, linear, linear, logarithmic};
    ExpectPerLUT(Row<ComplexFloatImage>({{3.0f, 4.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}}), expected);
    ExpectPerLUT(Row<ComplexDoubleImage>({{3.0, -4.0}, {0.0, 0.0}, {0.0, 1.0}}), expected);
}

TEST(GrayScaleForDisplay, ColourImagesAreRefused) {
    const char* kText = "[GrayScaleForDisplay] unsupported image type";
    ByteImage dest(1, 1);
    EXPECT_EQ(ErrorOf([&] { GrayScaleForDisplay(RGB888Image(1, 1), DisplayLUT::Default, dest); }), kText);
    EXPECT_EQ(ErrorOf([&] { GrayScaleForDisplay(RGB161616Image(1, 1), DisplayLUT::Stretch, dest); }), kText);
    EXPECT_EQ(ErrorOf([&] { GrayScaleForDisplay(HSV888Image(1, 1), DisplayLUT::Default, dest); }), kText);
    EXPECT_EQ(ErrorOf([&] { GrayScaleForDisplay(HSV161616Image(1, 1), DisplayLUT::Default, dest); }), kText);
    EXPECT_EQ(ErrorOf([&] { GrayScaleForDisplay(YUV888Image(1, 1), DisplayLUT::Default, dest); }), kText);
    EXPECT_EQ(ErrorOf([&] { GrayScaleForDisplay(YUV161616Image(1, 1), DisplayLUT::Default, dest); }), kText);
}

TEST(GrayScaleForDisplay, UninitialisedSource) {
    ByteImage dest(1, 1);
    EXPECT_EQ(ErrorOf([&] { GrayScaleForDisplay(Int16Image(), DisplayLUT::Stretch, dest); }),
              "[GrayScaleForDisplay] image is not initialised");
    // An empty colour image gets this text rather than the one for unsupported types, so the check
    // for pixels comes before the check of the type.
    EXPECT_EQ(ErrorOf([&] { GrayScaleForDisplay(RGB888Image(), DisplayLUT::Stretch, dest); }),
              "[GrayScaleForDisplay] image is not initialised");
}

TEST(DoubleImageForDisplay, FloatLogFloorsTheMinimum) {
    // min 0 becomes 2^-23: 0 shows as 0 and 1 as 197.
    EXPECT_EQ(Shown(Row<DoubleImage>({0.0, 1.0, 100.0}), DisplayLUT::FloatLog), (Bytes{0, 197, 255}));
}

TEST(DoubleImageForDisplay, FloatLogOfANegativeMinimumIsBlack) {
    // The negative minimum has no logarithm, so the whole picture goes black, including the
    // positive 100.
    EXPECT_EQ(Shown(Row<DoubleImage>({-0.5, 1.0, 100.0}), DisplayLUT::FloatLog), (Bytes{0, 0, 0}));
}

TEST(DoubleImageForDisplay, ConstantImageIsMidGreyWithEveryLUT) {
    for (const DisplayLUT lut : kAllLUTs) {
        // Maximum minus minimum is 0 here and cannot serve as a divisor, so the pixels get 127
        // instead.
        EXPECT_EQ(Shown(Row<DoubleImage>({8.0, 8.0}), lut), (Bytes{127, 127})) << lut;
        EXPECT_EQ(Shown(Row<DoubleImage>({0.0, 0.0}), lut), (Bytes{127, 127})) << lut;
    }
    // FloatLog looks at the sign first.
    EXPECT_EQ(Shown(Row<DoubleImage>({-3.5, -3.5}), DisplayLUT::FloatLog), (Bytes{0, 0}));
    EXPECT_EQ(Shown(Row<DoubleImage>({-3.5, -3.5}), DisplayLUT::FloatLinear), (Bytes{127, 127}));
}

TEST(DoubleImageForDisplay, TinyRangeUsesStepOne) {
    // Dividing 1e-5 into 255 steps would give a step near 4e-8. With a step of 1 the differences
    // from the minimum stay far below 1 and truncate to 0.
    EXPECT_EQ(Shown(Row<DoubleImage>({0.0, 5e-6, 1e-5}), DisplayLUT::FloatLinear), (Bytes{0, 0, 0}));
    EXPECT_EQ(Shown(Row<DoubleImage>({1000.0, 1000.0001, 1000.0003}), DisplayLUT::Default), (Bytes{0, 0, 0}));
}

TEST(DoubleImageForDisplay, NaNAndInfiniteResultsShowAsZero) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // 255.0 still shows as 255, so the NaN has not disturbed the minimum and maximum.
    EXPECT_EQ(Shown(Row<DoubleImage>({0.0, 255.0, kNaN}), DisplayLUT::Stretch), (Bytes{0, 255, 0}));
    // Infinity becomes the maximum: 1 / infinity is 0, and infinity / infinity is NaN, which also
    // shows as 0.
    EXPECT_EQ(Shown(Row<DoubleImage>({0.0, 1.0, kInf}), DisplayLUT::FloatLinear), (Bytes{0, 0, 0}));
    EXPECT_EQ(Shown(Row<DoubleImage>({1.0, 10.0, kInf}), DisplayLUT::FloatLog), (Bytes{0, 0, 0}));
}

TEST(DoubleImageForDisplay, DestinationTakesTheSourceSize) {
    ByteImage dest(5, 5);
    DoubleImageForDisplay(Row<DoubleImage>({1.0, 2.0}), DisplayLUT::Default, dest);
    EXPECT_TRUE(dest.SameHeightWidth(1, 2));
    EXPECT_EQ(Values(dest), (Bytes{0, 255}));
}

TEST(DoubleImageForDisplay, UninitialisedSource) {
    ByteImage dest(1, 1);
    EXPECT_EQ(ErrorOf([&] { DoubleImageForDisplay(DoubleImage(), DisplayLUT::FloatLog, dest); }),
              "[DoubleImageForDisplay] image is not initialised");
}
