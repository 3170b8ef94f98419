/*
 * Checks the counting functions on small images whose bins can be worked out by hand, and on a
 * larger one where a serial and a parallel run must agree. The typed tests run for four integer
 * pixel types, so their values either fit signed 8 bits or wrap in a way the expectations allow
 * for. CalcHistogram returns a histogram, which goes through ExpectHistogram where every bin is
 * known, while CalcHistogram0 fills an array of the caller, which is compared directly. Refused
 * input is checked by its exact error text.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/image_classes.h"
#include "ops/integer/histogram_calculation.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

namespace {
template <class Img>
class HistogramCalculationTest : public ::testing::Test {};

using IntImageClasses = ::testing::Types<ByteImage, Int8Image, Int16Image, Int32Image>;
TYPED_TEST_SUITE(HistogramCalculationTest, IntImageClasses);

// Values are given as int and cast to the pixel type, so -1 becomes 255 in a ByteImage.
template <class Img>
Img IntRow(const std::vector<int>& values) {
    return korv_test::RowCast<Img, int>(values);
}


// The type needs its own check because the != of Histogram ignores it. Exact comparison of the
// bins works since they hold whole numbers small enough for a double.
void ExpectHistogram(const Histogram& h, int min, int max, const std::vector<double>& bins, HistogramType type) {
    EXPECT_EQ(h.min, min);
    EXPECT_EQ(h.max, max);
    EXPECT_EQ(h.bins, bins);
    EXPECT_EQ(h.type, type);
}
}  // namespace

TYPED_TEST(HistogramCalculationTest, CountsOverTheImagesOwnRange) {
    const auto img = IntRow<TypeParam>({3, 5, 3, 7, 3});
    ExpectHistogram(CalcHistogram(img, HistogramFrequency), 3, 7, {3, 0, 1, 0, 1}, HistogramFrequency);
    ExpectHistogram(CalcHistogram(img, HistogramPartialSum), 3, 7, {3, 3, 4, 4, 5}, HistogramPartialSum);
    // Each count times its value: 3 * 3 = 9, 1 * 5 = 5, 1 * 7 = 7. The IOD form below is the
    // running sum of these.
    ExpectHistogram(CalcHistogram(img, HistogramOpticalDensity), 3, 7, {9, 0, 5, 0, 7}, HistogramOpticalDensity);
    ExpectHistogram(CalcHistogram(img, HistogramIOD), 3, 7, {9, 9, 14, 14, 21}, HistogramIOD);
    // No pixel is set, so all 4 * 5 = 20 are expected to be 0 and to share a single bin.
    TypeParam constant(4, 5);
    ExpectHistogram(CalcHistogram(constant, HistogramFrequency), 0, 0, {20}, HistogramFrequency);
}

TYPED_TEST(HistogramCalculationTest, SerialAndParallelAgree) {
    using T = typename TypeParam::PixelType;
    TypeParam img(200, 300), mask(200, 300);
    for (std::int64_t i = 0; i < img.NrPixels(); ++i) {
        // Runs from -50 to 50. In a ByteImage the negative values wrap to 206 .. 255, so the
        // minimum of -50 is checked for signed types only.
        img.GetFirstPixelPtr()[i] = static_cast<T>(i % 101 - 50);
        // A third of the pixels carry 2, which must be left out just like 0.
        mask.GetFirstPixelPtr()[i] = static_cast<T>(i % 3 == 0 ? 1 : (i % 3 == 1 ? 2 : 0));
    }
    std::vector<Histogram> results;
    std::vector<int> counts[2];
    for (bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        results.push_back(CalcHistogram(img, HistogramFrequency));
        results.push_back(CalcHistogram(img, mask, HistogramIOD));
        counts[parallel].resize(60);
        CalcHistogram0(img, 60, counts[parallel].data());
    }
    // Each pass appends two histograms: 0 and 1 are the serial results, 2 and 3 their parallel
    // counterparts.
    EXPECT_FALSE(results[0] != results[2]);
    EXPECT_FALSE(results[1] != results[3]);
    EXPECT_EQ(counts[0], counts[1]);
    if constexpr (std::is_signed_v<T>) {
        EXPECT_EQ(results[0].min, -50);
        EXPECT_EQ(results[0].NrElms(), 60000.0);
        // 60000 = 594 * 101 + 6, and the six pixels left over hold -50 .. -45, so they add nothing
        // to the count of 0.
        EXPECT_EQ(counts[0][0], 594);  // value 0: 60000 pixels over 101 values
    }
}

TYPED_TEST(HistogramCalculationTest, MaskSelectsOnlyOnesAndTrims) {
    const auto img = IntRow<TypeParam>({1, 50, 55, 60, 100, 2});
    const auto mask = IntRow<TypeParam>({0, 1, 2, 1, 0, 0});
    // The image spans 1 .. 100, but the bins the mask leaves empty at both ends are cut off. The
    // 55 lies under a 2, so its bin inside the range stays 0.
    ExpectHistogram(CalcHistogram(img, mask, HistogramFrequency), 50, 60,
                    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, HistogramFrequency);
    ExpectHistogram(CalcHistogramROI(img, mask, HistogramPartialSum), 50, 60,
                    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2}, HistogramPartialSum);
    // With no 1 in the mask a single bin remains, at the image's maximum of 100 and with a count
    // of 0.
    const auto noneSelected = IntRow<TypeParam>({0, 2, 2, 0, 0, 2});
    ExpectHistogram(CalcHistogram(img, noneSelected, HistogramFrequency), 100, 100, {0}, HistogramFrequency);
}

TYPED_TEST(HistogramCalculationTest, Errors) {
    TypeParam empty, img(2, 2), other(2, 3);
    EXPECT_EQ(ErrorOf([&] { CalcHistogram(empty, HistogramFrequency); }), "[CalcHistogram] image is not initialised");
    // With both arguments empty the image is reported, so it has to be checked before the mask.
    EXPECT_EQ(ErrorOf([&] { CalcHistogram(empty, empty, HistogramFrequency); }),
              "[CalcHistogram] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { CalcHistogram(img, empty, HistogramFrequency); }),
              "[CalcHistogram] mask is not initialised");
    EXPECT_EQ(ErrorOf([&] { CalcHistogram(img, other, HistogramFrequency); }),
              "[CalcHistogram] height and/or width of image and mask are different");
    int counts[2] = {9, 9};
    EXPECT_EQ(ErrorOf([&] { CalcHistogram0(empty, 2, counts); }), "[CalcHistogram0] image is not initialised");
    // The refusal must come before the array is touched.
    EXPECT_EQ(counts[1], 9);
}

TYPED_TEST(HistogramCalculationTest, CalcHistogram0IndexesByValue) {
    const auto img = IntRow<TypeParam>({0, 2, 2, 5, -1, 9});
    // The filler 77 shows that the array is overwritten, not added to: bins without a pixel must
    // come back as 0.
    std::vector<int> counts(6, 77);
    CalcHistogram0(img, 6, counts.data());
    if constexpr (std::is_signed_v<typename TypeParam::PixelType>)
        EXPECT_EQ(counts, (std::vector<int>{1, 0, 2, 0, 0, 1}));  // -1 and 9 lie outside the array
    else
        EXPECT_EQ(counts, (std::vector<int>{1, 0, 2, 0, 0, 1}));  // 255 and 9 likewise
    CalcHistogram0(img, 0, counts.data());  // no entries: nothing written
    EXPECT_EQ(counts[0], 1);
}

TEST(CalcHistogram, Int16ServerExample) {
    Int16Image img(2, 2);
    const short values[] = {-1, 0, 0, 2};
    std::copy(values, values + 4, img.GetFirstPixelPtr());
    const Histogram frequency = CalcHistogram(img, HistogramFrequency);
    ExpectHistogram(frequency, -1, 2, {1, 2, 0, 1}, HistogramFrequency);
    EXPECT_EQ(frequency.Mean(), 0.25);
    const Histogram partial = CalcHistogram(img, HistogramPartialSum);
    ExpectHistogram(partial, -1, 2, {1, 3, 3, 4}, HistogramPartialSum);
    // Partial sums weigh in as if they were counts: (-1 * 1 + 0 * 3 + 1 * 3 + 2 * 4) / (1 + 3 + 3
    // + 4) = 10 / 11.
    EXPECT_EQ(partial.Mean(), 10.0 / 11.0);
}

TEST(CalcHistogram, ByteRangeWithEmptyMiddle) {
    const auto img = IntRow<ByteImage>({3, 200, 200});
    const Histogram h = CalcHistogram(img, HistogramFrequency);
    // Both ends count, so 3 .. 200 takes 200 - 3 + 1 = 198 bins.
    ASSERT_EQ(h.bins.size(), 198u);
    EXPECT_EQ(h.bins.front(), 1.0);
    EXPECT_EQ(h.bins.back(), 2.0);
    EXPECT_EQ(h.NrElms(), 3.0);
}

TEST(CalcHistogram, RefusesRangesTooWideToHold) {
    // The extremes span 2^32 values, and their difference does not even fit an int, so the width
    // must be judged in a wider type.
    const auto img = IntRow<Int32Image>({std::numeric_limits<int>::min(), std::numeric_limits<int>::max()});
    EXPECT_EQ(ErrorOf([&] { CalcHistogram(img, HistogramFrequency); }),
              "[CalcHistogram] value range too wide for a histogram");
    // A wide range that fits is counted on one thread.
    korv_test::ParallelMode parallel(true);
    const auto wide = IntRow<Int32Image>({0, 5000000, 5000000});
    const Histogram h = CalcHistogram(wide, HistogramFrequency);
    EXPECT_EQ(h.bins.size(), 5000001u);
    EXPECT_EQ(h.bins.back(), 2.0);
}
