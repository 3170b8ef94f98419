#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ops/blob_analysis/blob_removal.h"
#include "tests/ops/blob_analysis/blob_test_support.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::DrawnLabels;
using korv_test::ErrorOf;

namespace {
template <class Img>
class BlobRemovalTest : public ::testing::Test {};
TYPED_TEST_SUITE(BlobRemovalTest, korv_test::IntImageClasses);

using RemovalRows = std::vector<std::string>;

template <class Img>
RemovalRows RemovalDrawing(const Img& image) {
    RemovalRows rows;
    for (int y = 0; y < image.GetHeight(); ++y) {
        std::string row;
        for (int x = 0; x < image.GetWidth(); ++x) {
            const int v = static_cast<int>(image.PixelAt(x, y));
            row += v == 0 ? '.' : v < 10 ? static_cast<char>('0' + v) : static_cast<char>('a' + v - 10);
        }
        rows.push_back(row);
    }
    return rows;
}

// Three blobs of 1s: A (top, left; its lower pixel meets it at a corner only), B (right), C
// (bottom, left).
const RemovalRows kBorderBlobs = {
    "11....",
    "..1...",
    "....11",
    "....11",
    "1.....",
};

TYPED_TEST(BlobRemovalTest, RemoveBorderBlobsClearsTheBlobsOnTheChosenSides) {
    struct Case {
        Border border;
        Connected connected;
        RemovalRows expected;
    };
    const Case cases[] = {
        {Border::AllBorders, Connected::EightConnected, {"......", "......", "......", "......", "......"}},
        {Border::TopBorder, Connected::EightConnected, {"......", "......", "....11", "....11", "1....."}},
        {Border::TopBorder, Connected::FourConnected, {"......", "..1...", "....11", "....11", "1....."}},
        {Border::RightBorder, Connected::EightConnected, {"11....", "..1...", "......", "......", "1....."}},
        {Border::BottomAndLeftBorder, Connected::EightConnected, {"......", "......", "....11", "....11", "......"}},
        {Border::TopAndRightBorder, Connected::FourConnected, {"......", "..1...", "......", "......", "1....."}},
    };
    for (const Case& c : cases) {
        auto image = DrawnLabels<TypeParam>(kBorderBlobs, Connected::NotConnected);
        RemoveBorderBlobs(image, c.connected, c.border);
        EXPECT_EQ(RemovalDrawing(image), c.expected) << static_cast<int>(c.border);
        EXPECT_EQ(image.GetConnected(), Connected::NotConnected);
    }
}

TEST(BlobRemoval, RemoveBorderBlobsLowersPixelsByOne) {
    ByteImage image = DrawnLabels<ByteImage>({"1..", "...", ".1."}, Connected::NotConnected);
    image.PixelAt(0, 0) = 255;
    image.PixelAt(1, 2) = 255;
    image.PixelAt(1, 1) = 255;  // joins the bottom pixel; the corner pixel stays apart
    RemoveBorderBlobs(image, Connected::FourConnected, Border::BottomBorder);
    EXPECT_EQ(image.PixelAt(0, 0), 255);
    EXPECT_EQ(image.PixelAt(1, 1), 254);
    EXPECT_EQ(image.PixelAt(1, 2), 254);
}

TYPED_TEST(BlobRemovalTest, RemoveBorderLabelsClearsEveryPixelOfATouchingLabel) {
    // Label 1 touches the left side and also lies inside; its inner pixels go too.
    auto image = DrawnLabels<TypeParam>({"1...2", ".3...", "...1.", "4...."}, Connected::FourConnected);
    RemoveBorderLabels(image, Border::LeftBorder);
    EXPECT_EQ(RemovalDrawing(image), (RemovalRows{"....2", ".3...", ".....", "....."}));
    EXPECT_EQ(image.GetConnected(), Connected::FourConnected);

    auto unlabelled = DrawnLabels<TypeParam>({"1...2", ".3..."}, Connected::NotConnected);
    RemoveBorderLabels(unlabelled, Border::RightBorder);
    EXPECT_EQ(RemovalDrawing(unlabelled), (RemovalRows{"1....", ".3..."}));
}

// Areas 1, 4 and 3 in label order; centres of gravity (0,0), (2.5,0.5), (1,3).
const RemovalRows kRangeBlobs = {
    "1.11.",
    "..11.",
    ".....",
    "111..",
};

TYPED_TEST(BlobRemovalTest, RemoveBlobsRemovesTheBlobsInTheRange) {
    struct Case {
        BlobAnalyse feature;
        double low, high;
        UseXOrY xy;
        std::int32_t removed;
        RemovalRows expected;
    };
    const Case cases[] = {
        {BA_Area, 1, 3, UseXOrY::UseX, 2, {"..11.", "..11.", ".....", "....."}},
        {BA_Area, 4, 4, UseXOrY::UseX, 1, {"1....", ".....", ".....", "111.."}},  // bounds included
        {BA_Area, 5, 2, UseXOrY::UseX, 0, {"1.11.", "..11.", ".....", "111.."}},  // empty range
        {BA_AveragePixel, 2, 2, UseXOrY::UseX, 1, {"1....", ".....", ".....", "111.."}},  // measures labels
        {BA_CentreOfGravity, 2, 10, UseXOrY::UseX, 1, {"1....", ".....", ".....", "111.."}},
        {BA_CentreOfGravity, 2, 10, UseXOrY::UseY, 1, {"1.11.", "..11.", ".....", "....."}},
    };
    for (const Case& c : cases) {
        auto image = DrawnLabels<TypeParam>(kRangeBlobs, Connected::NotConnected);
        image.PixelAt(2, 0) = 7;  // kept blobs become 1 whatever their value
        EXPECT_EQ(RemoveBlobs(image, Connected::EightConnected, c.feature, c.low, c.high, c.xy,
                              DefaultBlobAnalyseModifier),
                  c.removed);
        EXPECT_EQ(RemovalDrawing(image), c.expected);
        EXPECT_EQ(image.GetConnected(), Connected::NotConnected);
    }
}

TYPED_TEST(BlobRemovalTest, RemoveGrayScaleBlobsReadsTheGreyImage) {
    auto image = DrawnLabels<TypeParam>(kRangeBlobs, Connected::NotConnected);
    const auto gray = DrawnLabels<TypeParam>({"9.55.", "..55.", ".....", "222.."}, Connected::NotConnected);
    EXPECT_EQ(RemoveGrayScaleBlobs(image, gray, Connected::FourConnected, BA_AveragePixel, 4, 9, UseXOrY::UseX,
                                   DefaultBlobAnalyseModifier),
              2);
    EXPECT_EQ(RemovalDrawing(image), (RemovalRows{".....", ".....", ".....", "111.."}));

    auto empty = DrawnLabels<TypeParam>({"...", "..."}, Connected::EightConnected);
    EXPECT_EQ(RemoveBlobs(empty, Connected::EightConnected, BA_Area, 0, 10, UseXOrY::UseX, DefaultBlobAnalyseModifier), 0);
    EXPECT_EQ(RemovalDrawing(empty), (RemovalRows{"...", "..."}));
    EXPECT_EQ(empty.GetConnected(), Connected::NotConnected);
}

TYPED_TEST(BlobRemovalTest, RemoveLabelsKeepsTheValuesOfTheOthers) {
    // Label 3 has no pixel: it has no record and is never counted.
    const RemovalRows labels = {"1.2", "...", "4.4"};
    struct Case {
        double low, high;
        std::int32_t removed;
        RemovalRows expected;
    };
    const Case cases[] = {
        {2, 2, 1, {"1.2", "...", "..."}},
        {0, 100, 3, {"...", "...", "..."}},
        {3, 1, 0, {"1.2", "...", "4.4"}},
    };
    for (const Case& c : cases) {
        auto image = DrawnLabels<TypeParam>(labels, Connected::FourConnected);
        EXPECT_EQ(RemoveLabels(image, BA_Area, c.low, c.high, UseXOrY::UseX, DefaultBlobAnalyseModifier), c.removed);
        EXPECT_EQ(RemovalDrawing(image), c.expected);
        EXPECT_EQ(image.GetConnected(), Connected::FourConnected);
    }
    auto image = DrawnLabels<TypeParam>(labels, Connected::EightConnected);
    const auto gray = DrawnLabels<TypeParam>({"5.1", "...", "1.9"}, Connected::NotConnected);
    EXPECT_EQ(RemoveGrayScaleLabels(image, gray, BA_MaxPixel, 5, 9, UseXOrY::UseX, DefaultBlobAnalyseModifier), 2);
    EXPECT_EQ(RemovalDrawing(image), (RemovalRows{"..2", "...", "..."}));
}

TEST(BlobRemoval, NegativePixelsOfALabelledImageStay) {
    Int16Image image = DrawnLabels<Int16Image>({"1.2", "..."}, Connected::EightConnected);
    image.PixelAt(1, 1) = -5;
    EXPECT_EQ(RemoveLabels(image, BA_Area, 1, 1, UseXOrY::UseX, DefaultBlobAnalyseModifier), 2);
    EXPECT_EQ(image.PixelAt(0, 0), 0);
    EXPECT_EQ(image.PixelAt(1, 1), -5);
}

TYPED_TEST(BlobRemovalTest, RefusalsLeaveTheImageAsItWas) {
    using Img = TypeParam;
    const auto& mod = DefaultBlobAnalyseModifier;
    Img none;
    EXPECT_EQ(ErrorOf([&] { RemoveBorderBlobs(none, Connected::EightConnected, Border::AllBorders); }),
              "[RemoveBorderBlobs] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { RemoveBorderLabels(none, Border::AllBorders); }),
              "[RemoveBorderLabels] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { RemoveBlobs(none, Connected::EightConnected, BA_Area, 0, 1, UseXOrY::UseX, mod); }),
              "[RemoveGrayScaleBlobs] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { RemoveLabels(none, BA_Area, 0, 1, UseXOrY::UseX, mod); }),
              "[RemoveGrayScaleLabels] image is not initialised");

    auto binary = DrawnLabels<Img>(kRangeBlobs, Connected::NotConnected);
    EXPECT_EQ(ErrorOf([&] { RemoveBlobs(binary, Connected::NotConnected, BA_Area, 0, 9, UseXOrY::UseX, mod); }),
              "[GrayScaleBlobAnalysis] labelledImage is not labeled");
    EXPECT_EQ(RemovalDrawing(binary), kRangeBlobs);
    EXPECT_EQ(ErrorOf([&] { RemoveLabels(binary, BA_Area, 0, 9, UseXOrY::UseX, mod); }),
              "[GrayScaleBlobAnalysis] labelledImage is not labeled");
    EXPECT_EQ(RemovalDrawing(binary), kRangeBlobs);

    const Img smaller(2, 2);
    auto labelled = DrawnLabels<Img>({"1.2", "..."}, Connected::EightConnected);
    EXPECT_EQ(ErrorOf([&] { RemoveGrayScaleLabels(labelled, smaller, BA_Area, 0, 9, UseXOrY::UseX, mod); }),
              "[GrayScaleBlobAnalysis] grayImage and labelledImage should have same height end width");
    EXPECT_EQ(RemovalDrawing(labelled), (RemovalRows{"1.2", "..."}));
}

// A random 0/1 image tall enough for the strip-parallel labelling and the parallel table pass.
Int16Image RemovalNoise() {
    Int16Image image(301, 97);
    std::mt19937 random(17);
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) image.PixelAt(x, y) = static_cast<short>(random() % 5 < 2);
    return image;
}

TEST(BlobRemoval, OneThreadAndAllThreadsAgree) {
    const auto run = [](bool parallel) {
        const korv_test::ParallelMode mode(parallel);
        Int16Image blobs = RemovalNoise();
        const std::int32_t removed = RemoveBlobs(blobs, Connected::FourConnected, BA_Area, 1, 6, UseXOrY::UseX,
                                                 DefaultBlobAnalyseModifier);
        Int16Image border = RemovalNoise();
        RemoveBorderBlobs(border, Connected::EightConnected, Border::AllBorders);
        return std::tuple(removed, RemovalDrawing(blobs), RemovalDrawing(border));
    };
    const auto serial = run(false);
    EXPECT_GT(std::get<0>(serial), 0);
    EXPECT_EQ(run(true), serial);
}

}  // namespace
