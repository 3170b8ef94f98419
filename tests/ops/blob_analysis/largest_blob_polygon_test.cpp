#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ops/blob_analysis/largest_blob_polygon.h"
#include "tests/ops/blob_analysis/blob_test_support.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::DrawnLabels;
using korv_test::ErrorOf;

namespace {
template <class Img>
class LargestBlobPolygonTest : public ::testing::Test {};
TYPED_TEST_SUITE(LargestBlobPolygonTest, korv_test::IntImageClasses);

std::vector<XYCoord> PolygonPoints(const XYCoordTab& tab) { return {tab.begin(), tab.end()}; }
}  // namespace

TYPED_TEST(LargestBlobPolygonTest, CornersOfTheLargestBlob) {
    // Object values need not be 1 and need not be labels; the rectangle touches the border and
    // the diagonal line beside it, though longer, has fewer pixels.
    const auto image = DrawnLabels<TypeParam>({
        "5555.....",
        "5555...7.",
        "5555..7..",
        ".....7...",
        "....7....",
    });
    for (const Connected connected : {Connected::EightConnected, Connected::FourConnected}) {
        XYCoordTab vertices{XYCoord{-1, -1}};
        EXPECT_EQ(ApproxPolygon(image, connected, 1.0, 0, vertices), 5);
        const std::vector<XYCoord> expected{{-1, -1}, {0, 0}, {3, 0}, {3, 2}, {0, 2}};
        EXPECT_EQ(PolygonPoints(vertices), expected);
    }
    // A vertex limit stops the approximation early.
    XYCoordTab limited;
    EXPECT_EQ(ApproxPolygon(image, Connected::EightConnected, 1.0, 3, limited), 3);
    // The input is only read.
    EXPECT_EQ(image.PixelAt(0, 0), 5);
    EXPECT_EQ(image.GetConnected(), Connected::EightConnected);
}

TYPED_TEST(LargestBlobPolygonTest, NoBlobAndRefusals) {
    const TypeParam blank(3, 4);
    XYCoordTab vertices{XYCoord{2, 2}};
    EXPECT_EQ(ApproxPolygon(blank, Connected::EightConnected, 1.0, 0, vertices), 0);
    EXPECT_EQ(vertices.size(), 1u);

    const TypeParam empty;
    EXPECT_EQ(ErrorOf([&] { ApproxPolygon(empty, Connected::EightConnected, 1.0, 0, vertices); }),
              "[ApproxPolygon] image is not initialised");
    const auto square = DrawnLabels<TypeParam>({"11", "11"});
    EXPECT_EQ(ErrorOf([&] { ApproxPolygon(square, Connected::EightConnected, 0.5, 0, vertices); }),
              "[ApproxPolygon] minDistance must >= 1");
    EXPECT_EQ(vertices.size(), 1u);
}

TYPED_TEST(LargestBlobPolygonTest, ConnectivityDecidesWhichBlobIsLargest) {
    // The square with its diagonal tail outweighs the block only as one eight-connected blob.
    const auto image = DrawnLabels<TypeParam>({
        "11........",
        "11........",
        "..1...555.",
        "...1..555.",
        "....1.....",
    });
    XYCoordTab four;
    // Blobs two pixels thick end at their longest chord.
    EXPECT_EQ(ApproxPolygon(image, Connected::FourConnected, 1.0, 0, four), 2);
    EXPECT_EQ(PolygonPoints(four), (std::vector<XYCoord>{{6, 2}, {8, 3}}));
    XYCoordTab eight;
    EXPECT_EQ(ApproxPolygon(image, Connected::EightConnected, 1.0, 0, eight), 2);
    EXPECT_EQ(PolygonPoints(eight), (std::vector<XYCoord>{{0, 0}, {4, 4}}));
    // Without a labelling connectivity the copy stays unlabelled and the measurement refuses it.
    XYCoordTab none;
    EXPECT_EQ(ErrorOf([&] { ApproxPolygon(image, Connected::NotConnected, 1.0, 0, none); }),
              "[GrayScaleBlobAnalysis] labelledImage is not labeled");
    EXPECT_TRUE(none.empty());
}
