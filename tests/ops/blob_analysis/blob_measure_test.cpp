/*
 * Checks that BlobMeasure and GrayScaleBlobMeasure replace the labels of an image, in place, by a
 * feature value of each blob. The tests run once per image class in korv_test::IntImageClasses, so
 * expected values are small enough for the narrowest pixels or are cast to the pixel type. Most
 * draw two labelled shapes, measure them and compare the whole image with Painted(). Because
 * measuring destroys the labels, an image cannot be measured twice for independent results.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ops/blob_analysis/blob_measure.h"
#include "tests/ops/blob_analysis/blob_test_support.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::DrawnLabels;
using korv_test::ErrorOf;

namespace {
template <class Img>
class BlobMeasureTest : public ::testing::Test {};
TYPED_TEST_SUITE(BlobMeasureTest, korv_test::IntImageClasses);

// Label 1: 3 x 2 at (1,0); label 2: 2 x 3 at (5,1), centre of gravity (5.5, 2).
const std::vector<std::string> kMeasureShapes = {
    ".111....",
    ".111.22.",
    ".....22.",
    ".....22.",
};

// Reads row by row, the order in which Painted() builds its list. The cast to int lets one
// expected list serve all pixel types.
template <class Img>
std::vector<int> PixelsOf(const Img& image) {
    std::vector<int> v;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) v.push_back(static_cast<int>(image.PixelAt(x, y)));
    return v;
}

// The expected image: each label of the fixture replaced by its value.
std::vector<int> Painted(int first, int second) {
    std::vector<int> v;
    for (const std::string& row : kMeasureShapes)
        for (const char c : row) v.push_back(c == '1' ? first : c == '2' ? second : 0);
    return v;
}
}  // namespace

TYPED_TEST(BlobMeasureTest, PaintsEachBlobWithItsValue) {
    using T = typename TypeParam::PixelType;
    struct Case { const char* what; BlobAnalyse ba; int factor; int xy; int first; int second; };
    // Real values are multiplied by the factor, then 0.5 is added and the fraction dropped. For
    // HeightWidthRatio with factor 3, label 1 gives 2/3 * 3 = 2 and label 2 gives 3/2 * 3 = 4.5,
    // painted as 5. Integer features and coordinates ignore the factor.
    const Case cases[] = {
        {"int feature", BA_Area, 1, 0, 6, 6},
        {"int feature, factor unused", BA_Height, 9, 0, 2, 3},
        {"real feature times factor, rounded", BA_HeightWidthRatio, 3, 0, 2, 5},  // 2, 4.5 + 0.5
        {"real feature, factor 0", BA_HeightWidthRatio, 0, 0, 0, 0},
        {"integer coordinate, y", BA_BottomLeft, 1, 1, 1, 3},
        {"integer coordinate, x", BA_BottomLeft, 1, 0, 1, 5},
        {"real coordinate rounded, factor ignored", BA_CentreOfGravity, 7, 0, 2, 6},  // 2, 5.5 + 0.5
        {"real coordinate, y", BA_CentreOfGravity, 7, 1, 1, 2},  // 0.5 + 0.5, 2 + 0.5
    };
    for (const Case& c : cases) {
        // Drawn afresh for each case, since the previous call overwrote the labels.
        auto image = DrawnLabels<TypeParam>(kMeasureShapes);
        BlobMeasure(image, c.ba, static_cast<T>(c.factor), c.xy, DefaultBlobAnalyseModifier);
        EXPECT_EQ(PixelsOf(image), Painted(c.first, c.second)) << c.what;
    }
}

TYPED_TEST(BlobMeasureTest, GreyValuesFromTheSecondImage) {
    using T = typename TypeParam::PixelType;
    auto image = DrawnLabels<TypeParam>(kMeasureShapes);
    // The constructor takes height before width, whereas PixelAt takes x before y.
    TypeParam gray(image.GetHeight(), image.GetWidth());
    for (int y = 0; y < gray.GetHeight(); ++y)
        for (int x = 0; x < gray.GetWidth(); ++x) gray.PixelAt(x, y) = static_cast<T>(10 * y + x);
    // The largest grey value of each shape is at its lower right pixel: (3, 1) gives 13 and (6, 3)
    // gives 36.
    GrayScaleBlobMeasure(image, gray, BA_MaxPixel, T{1}, 0, DefaultBlobAnalyseModifier);
    EXPECT_EQ(PixelsOf(image), Painted(13, 36));
}

TYPED_TEST(BlobMeasureTest, ValuesKeepTheirLowBits) {
    using T = typename TypeParam::PixelType;
    // 300 pixels in one blob.
    TypeParam image(15, 20);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x) image.PixelAt(x, y) = T{1};
    // The pixels were written by hand, so the image must be marked as labelled; otherwise the
    // analysis refuses it, as RefusalsLeaveTheImage shows.
    image.SetConnected(Connected::EightConnected);
    BlobMeasure(image, BA_Area, T{1}, 0, DefaultBlobAnalyseModifier);
    EXPECT_EQ(image.PixelAt(7, 7), static_cast<T>(300));
    // In 8-bit pixels 300 wraps to 300 - 256 = 44; the mask makes the check the same for signed
    // and unsigned types.
    if constexpr (sizeof(T) == 1) {
        EXPECT_EQ(static_cast<int>(image.PixelAt(0, 0)) & 0xff, 44);
    }
}

TYPED_TEST(BlobMeasureTest, EmptyAndNegative) {
    using T = typename TypeParam::PixelType;
    auto blank = DrawnLabels<TypeParam>({"...", "..."});
    BlobMeasure(blank, BA_Area, T{1}, 0, DefaultBlobAnalyseModifier);
    EXPECT_EQ(PixelsOf(blank), std::vector<int>(6, 0));
    // The branch must be discarded at compile time, because T{-4} does not compile for an unsigned
    // type. A negative pixel belongs to no blob and keeps its value.
    if constexpr (std::is_signed_v<T>) {
        auto image = DrawnLabels<TypeParam>({"11.", "..."});
        image.PixelAt(2, 1) = T{-4};
        BlobMeasure(image, BA_Area, T{1}, 0, DefaultBlobAnalyseModifier);
        EXPECT_EQ(PixelsOf(image), (std::vector<int>{2, 2, 0, 0, 0, -4}));
    }
}

TYPED_TEST(BlobMeasureTest, RefusalsLeaveTheImage) {
    using T = typename TypeParam::PixelType;
    auto image = DrawnLabels<TypeParam>(kMeasureShapes);
    const std::vector<int> before = PixelsOf(image);
    TypeParam empty, small(2, 2);
    // The message names GrayScaleBlobMeasure although BlobMeasure was called.
    EXPECT_EQ(ErrorOf([&] { BlobMeasure(empty, BA_Area, T{1}, 0, DefaultBlobAnalyseModifier); }),
              "[GrayScaleBlobMeasure] labelledImage is not initialised");
    EXPECT_EQ(ErrorOf([&] { GrayScaleBlobMeasure(image, small, BA_Area, T{1}, 0, DefaultBlobAnalyseModifier); }),
              "[GrayScaleBlobMeasure] labelledImage and grayImage should have same height and width");
    EXPECT_EQ(ErrorOf([&] { BlobMeasure(image, BA_NotUsed, T{1}, 0, DefaultBlobAnalyseModifier); }),
              "[BAR_Conv::ToInt] blob analyse result function not initialised");
    // Changes the labelling state but not the pixels. It comes last because the image is refused
    // from here on, which would hide the other errors.
    image.SetConnected(Connected::NotConnected);
    EXPECT_EQ(ErrorOf([&] { BlobMeasure(image, BA_Area, T{1}, 0, DefaultBlobAnalyseModifier); }),
              "[GrayScaleBlobAnalysis] labelledImage is not labeled");
    // One comparison covers all the refusals above: a failure must come before the first pixel is
    // painted.
    EXPECT_EQ(PixelsOf(image), before);
}
