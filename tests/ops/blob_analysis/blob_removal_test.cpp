/*
 * Checks the removal of blobs and labels from integer images, chosen by the border they touch, by
 * a feature range or by an expression. A test draws an image from text rows, runs an operation in
 * place, and compares the pixels, read back as rows, with the expected ones, often together with
 * the returned count and the connectivity mark. Blob forms label a 0/1 image themselves; the label
 * forms that measure features want an image already marked as labelled. Range removal is the
 * reference for expression removal, and a serial run is the reference for a parallel one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ops/blob_analysis/blob_removal.h"
#include "ops/blobs/label_blobs.h"
#include "tests/ops/blob_analysis/blob_test_support.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::DrawnLabels;
using korv_test::ErrorOf;

namespace {
// The fixture holds no state. It exists so that the typed tests run once for every image class in
// the list, which is why expectations are written as drawings and not as pixels of one type.
template <class Img>
class BlobRemovalTest : public ::testing::Test {};
TYPED_TEST_SUITE(BlobRemovalTest, korv_test::IntImageClasses);

using RemovalRows = std::vector<std::string>;

// Turns pixels back into the notation the tests draw with, so a failure prints readable rows. Rows
// run top to bottom and characters left to right, matching the y and x of PixelAt.
template <class Img>
RemovalRows RemovalDrawing(const Img& image) {
    RemovalRows rows;
    for (int y = 0; y < image.GetHeight(); ++y) {
        std::string row;
        for (int x = 0; x < image.GetWidth(); ++x) {
            const int v = static_cast<int>(image.PixelAt(x, y));
            // Zero is a dot, 1 to 9 are digits, and larger values go on through the letters: 10
            // gives a, 12 gives c, 35 gives z. Values outside 0 to 35 have no sensible character,
            // so tests with such pixels compare PixelAt directly.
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
    // The two TopBorder rows differ in connectivity alone. With eight neighbours the pixel at
    // (2,1) belongs to A through its corner and goes with it; with four it is a blob of its own
    // that touches no side, so it stays.
    const Case cases[] = {
        {Border::AllBorders, Connected::EightConnected, {"......", "......", "......", "......", "......"}},
        {Border::TopBorder, Connected::EightConnected, {"......", "......", "....11", "....11", "1....."}},
        {Border::TopBorder, Connected::FourConnected, {"......", "..1...", "....11", "....11", "1....."}},
        {Border::RightBorder, Connected::EightConnected, {"11....", "..1...", "......", "......", "1....."}},
        {Border::BottomAndLeftBorder, Connected::EightConnected, {"......", "......", "....11", "....11", "......"}},
        {Border::TopAndRightBorder, Connected::FourConnected, {"......", "..1...", "......", "......", "1....."}},
    };
    for (const Case& c : cases) {
        // Drawn afresh for every case, because the removal works in place and would otherwise
        // start from the previous result.
        auto image = DrawnLabels<TypeParam>(kBorderBlobs, Connected::NotConnected);
        RemoveBorderBlobs(image, c.connected, c.border);
        EXPECT_EQ(RemovalDrawing(image), c.expected) << static_cast<int>(c.border);
        // The blobs have to be found on the way, yet the image comes back with the mark it had
        // before the call, not with the connectivity that was passed in.
        EXPECT_EQ(image.GetConnected(), Connected::NotConnected);
    }
}

TEST(BlobRemoval, RemoveBorderBlobsLowersPixelsByOne) {
    ByteImage image = DrawnLabels<ByteImage>({"1..", "...", ".1."}, Connected::NotConnected);
    image.PixelAt(0, 0) = 255;
    image.PixelAt(1, 2) = 255;
    // With four neighbours, (0,0) and (1,1) meet at a corner and remain separate blobs.
    // Eight-connected, the corner pixel would join the bottom blob and be lowered as well.
    image.PixelAt(1, 1) = 255;  // joins the bottom pixel; the corner pixel stays apart
    RemoveBorderBlobs(image, Connected::FourConnected, Border::BottomBorder);
    EXPECT_EQ(image.PixelAt(0, 0), 255);
    // Removal subtracts one instead of writing zero, so a pixel of 1 becomes 0 but 255 becomes
    // 254. Callers get a cleared blob only from a 0/1 image.
    EXPECT_EQ(image.PixelAt(1, 1), 254);
    EXPECT_EQ(image.PixelAt(1, 2), 254);
}

TYPED_TEST(BlobRemovalTest, RemoveBorderLabelsClearsEveryPixelOfATouchingLabel) {
    // Label 1 touches the left side and also lies inside; its inner pixels go too.
    auto image = DrawnLabels<TypeParam>({"1...2", ".3...", "...1.", "4...."}, Connected::FourConnected);
    // The decision is made per label value, not per connected region. Label 1 touches the left
    // side at (0,0), so its separate pixel at (3,2) is cleared too; label 3 at (1,1) is one column
    // away from the side and stays.
    RemoveBorderLabels(image, Border::LeftBorder);
    EXPECT_EQ(RemovalDrawing(image), (RemovalRows{"....2", ".3...", ".....", "....."}));
    EXPECT_EQ(image.GetConnected(), Connected::FourConnected);

    // An image marked NotConnected is accepted here, unlike in the removals that measure a
    // feature: its pixel values are taken as labels as they stand.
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
        // Picks the coordinate for features that are points, such as the centre of gravity. The
        // rows for scalar features simply pass UseX.
        UseXOrY xy;
        std::int32_t removed;
        RemovalRows expected;
    };
    // The expected drawings follow from the areas 1, 4 and 3: the range 1 to 3 takes the first and
    // third blob, so the count is 2 and the square remains. The two centre of gravity rows use the
    // same range 2 to 10 and hit different blobs, the square by its x of 2.5 and the bottom bar by
    // its y of 3.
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
        // Also separates the two possible readings of AveragePixel. Over the original pixels the
        // square would average (7+1+1+1)/4 = 2.5 and miss the range 2 to 2; over the labels it
        // averages exactly 2 and is removed.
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
    // The grey averages under the three blobs are 9, 5 and 2, so the range 4 to 9 removes the
    // first two, the upper bound being included. The grey image has the same size as the blob
    // image, which the measuring requires.
    const auto gray = DrawnLabels<TypeParam>({"9.55.", "..55.", ".....", "222.."}, Connected::NotConnected);
    EXPECT_EQ(RemoveGrayScaleBlobs(image, gray, Connected::FourConnected, BA_AveragePixel, 4, 9, UseXOrY::UseX,
                                   DefaultBlobAnalyseModifier),
              2);
    EXPECT_EQ(RemovalDrawing(image), (RemovalRows{".....", ".....", ".....", "111.."}));

    // Without any blob the count is 0, even though the range 0 to 10 would accept an area of 0.
    // The mark still changes from EightConnected to NotConnected, as the result counts as a plain
    // 0/1 image.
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
    // Labels 1 and 2 have one pixel and label 4 has two. The range 0 to 100 would take in an area
    // of 0, so a count of 3 and not 4 shows that the gap at label 3 is skipped. In the last row
    // low exceeds high and nothing matches.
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
    // The largest grey values are 5 for label 1, 1 for label 2 and 9 for label 4. Labels 1 and 4
    // lie on the two bounds of the range 5 to 9 and both go; label 2 keeps its value instead of
    // becoming 1.
    const auto gray = DrawnLabels<TypeParam>({"5.1", "...", "1.9"}, Connected::NotConnected);
    EXPECT_EQ(RemoveGrayScaleLabels(image, gray, BA_MaxPixel, 5, 9, UseXOrY::UseX, DefaultBlobAnalyseModifier), 2);
    EXPECT_EQ(RemovalDrawing(image), (RemovalRows{"..2", "...", "..."}));
}

TEST(BlobRemoval, NegativePixelsOfALabelledImageStay) {
    Int16Image image = DrawnLabels<Int16Image>({"1.2", "..."}, Connected::EightConnected);
    // Needs a signed image class, so this is not a typed test. The negative pixel belongs to no
    // label: it adds nothing to the count of 2 and is not cleared.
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
    // The plain forms report under the name of their grey-scale counterpart, so these texts pin
    // the name a caller sees in the message.
    EXPECT_EQ(ErrorOf([&] { RemoveBlobs(none, Connected::EightConnected, BA_Area, 0, 1, UseXOrY::UseX, mod); }),
              "[RemoveGrayScaleBlobs] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { RemoveLabels(none, BA_Area, 0, 1, UseXOrY::UseX, mod); }),
              "[RemoveGrayScaleLabels] image is not initialised");

    // A valid image with a connectivity of NotConnected is refused for another reason than an
    // uninitialised one. The drawing is compared after each call because the blob form rewrites
    // pixels while labelling, and the refusal has to come before that.
    auto binary = DrawnLabels<Img>(kRangeBlobs, Connected::NotConnected);
    EXPECT_EQ(ErrorOf([&] { RemoveBlobs(binary, Connected::NotConnected, BA_Area, 0, 9, UseXOrY::UseX, mod); }),
              "[GrayScaleBlobAnalysis] labelledImage is not labeled");
    EXPECT_EQ(RemovalDrawing(binary), kRangeBlobs);
    EXPECT_EQ(ErrorOf([&] { RemoveLabels(binary, BA_Area, 0, 9, UseXOrY::UseX, mod); }),
              "[GrayScaleBlobAnalysis] labelledImage is not labeled");
    EXPECT_EQ(RemovalDrawing(binary), kRangeBlobs);

    // Two by two against a labelled image three wide and two high, so the widths alone differ.
    const Img smaller(2, 2);
    auto labelled = DrawnLabels<Img>({"1.2", "..."}, Connected::EightConnected);
    EXPECT_EQ(ErrorOf([&] { RemoveGrayScaleLabels(labelled, smaller, BA_Area, 0, 9, UseXOrY::UseX, mod); }),
              "[GrayScaleBlobAnalysis] grayImage and labelledImage should have same height end width");
    EXPECT_EQ(RemovalDrawing(labelled), (RemovalRows{"1.2", "..."}));
}

// A random 0/1 image tall enough for the strip-parallel labelling and the parallel table pass.
Int16Image RemovalNoise() {
    // Height comes first: 301 rows of 97 pixels.
    Int16Image image(301, 97);
    // A fixed seed, and the raw generator output instead of a distribution, give the same image on
    // every call and with every standard library. The tests rely on this when they draw the noise
    // twice and compare the results. Two of the five remainders set a pixel, so about 40 percent
    // are 1.
    std::mt19937 random(17);
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) image.PixelAt(x, y) = static_cast<short>(random() % 5 < 2);
    return image;
}

TEST(BlobRemoval, OneThreadAndAllThreadsAgree) {
    const auto run = [](bool parallel) {
        // Named, so that it lives until the lambda returns and spans both removals; an unnamed
        // temporary would be gone before the first one.
        const korv_test::ParallelMode mode(parallel);
        Int16Image blobs = RemovalNoise();
        const std::int32_t removed = RemoveBlobs(blobs, Connected::FourConnected, BA_Area, 1, 6, UseXOrY::UseX,
                                                 DefaultBlobAnalyseModifier);
        Int16Image border = RemovalNoise();
        RemoveBorderBlobs(border, Connected::EightConnected, Border::AllBorders);
        return std::tuple(removed, RemovalDrawing(blobs), RemovalDrawing(border));
    };
    const auto serial = run(false);
    // Guards against an empty comparison: if no blob were removed, both runs could agree without
    // having done anything.
    EXPECT_GT(std::get<0>(serial), 0);
    EXPECT_EQ(run(true), serial);
}

// Five blobs, four of them touching the border: A (area 3, top left), B (2, right), C (a plus of
// 5 inside), D (3, bottom left), E (3, bottom right).
const RemovalRows kEdgeBlobs = {
    "11....1",
    "1..1..1",
    "..111..",
    "...1...",
    "1.....1",
    "11...11",
};

// A range and the expression that says the same.
struct RangeAsExpression {
    BlobAnalyse feature;
    // Matters for the point features alone; the expression says the same with a suffix, y being
    // written as .y and x being what a name without suffix means.
    UseXOrY xy;
    // Both bounds are included. A one-sided condition gets a bound no coordinate here reaches,
    // such as 1e9 for the right side.
    double low, high;
    const char* exp;
};
// In order the rows remove 3, 4, 2, 2, 2, 1 and 0 blobs. For example, the area range 2 to 4 takes
// A, B, D and E and leaves the plus of 5. The last row is a range with low above high, and its
// expression can hold for no blob.
const RangeAsExpression kRangesAsExpressions[] = {
    {BA_Area, UseXOrY::UseX, 3, 3, "Area == 3"},
    {BA_Area, UseXOrY::UseX, 2, 4, "( Area >= 2 ) and ( Area <= 4 )"},
    {BA_Left, UseXOrY::UseX, 0, 0, "Left == 0"},
    {BA_Right, UseXOrY::UseX, 6, 1e9, "! ( Right < 6 )"},
    {BA_CentreOfGravity, UseXOrY::UseY, 0, 1, "(CentreOfGravity.y >= 0) and (CentreOfGravity.y <= 1)"},
    {BA_CentreOfGravity, UseXOrY::UseX, 2, 4, "(CentreOfGravity >= 2) and (CentreOfGravity <= 4)"},
    {BA_Area, UseXOrY::UseX, 5, 1, "( Area >= 5 ) and ( Area <= 1 )"},
};

TYPED_TEST(BlobRemovalTest, RemovalByExpressionEqualsRemovalByRange) {
    const auto& mod = DefaultBlobAnalyseModifier;
    // No two blobs of the drawing meet at a corner, so both connectivities find the same five and
    // the rows hold for either.
    for (const Connected connected : {Connected::EightConnected, Connected::FourConnected}) {
        for (const RangeAsExpression& c : kRangesAsExpressions) {
            auto byRange = DrawnLabels<TypeParam>(kEdgeBlobs, Connected::NotConnected);
            auto byExp = byRange;
            // The count from the range form becomes the expected value for the three other
            // removals below, so an error shared by all four would go unseen here; the drawings in
            // the earlier tests cover the range form by itself.
            const std::int32_t removed = RemoveBlobs(byRange, connected, c.feature, c.low, c.high, c.xy, mod);
            EXPECT_EQ(RemoveBlobsExp(byExp, connected, c.exp, mod), removed) << c.exp;
            EXPECT_EQ(RemovalDrawing(byExp), RemovalDrawing(byRange)) << c.exp;
            EXPECT_EQ(byExp.GetConnected(), Connected::NotConnected);

            // Labels: the range form keeps the label values, the expression form makes a 0/1 image.
            auto labels = DrawnLabels<TypeParam>(kEdgeBlobs, Connected::NotConnected);
            LabelBlobs(labels, connected);
            auto labelsByExp = labels;
            EXPECT_EQ(RemoveLabels(labels, c.feature, c.low, c.high, c.xy, mod), removed) << c.exp;
            EXPECT_EQ(RemoveLabelsExp(labelsByExp, c.exp, mod), removed) << c.exp;
            // Compares where pixels survived, not their values: a label 5 left by the range form
            // must be a 1 in the expression form. A fatal check stops at the first differing pixel
            // instead of reporting thousands.
            for (std::int64_t i = 0; i < labels.NrPixels(); ++i)
                ASSERT_EQ(labelsByExp.GetFirstPixelPtr()[i], labels.GetFirstPixelPtr()[i] != 0 ? 1 : 0) << c.exp;
            EXPECT_EQ(labelsByExp.GetConnected(), Connected::NotConnected);
        }
    }
}

TYPED_TEST(BlobRemovalTest, RemovalByExpressionReadsTheGreyImage) {
    auto image = DrawnLabels<TypeParam>(kRangeBlobs, Connected::NotConnected);
    const auto gray = DrawnLabels<TypeParam>({"9.55.", "..55.", ".....", "222.."}, Connected::NotConnected);
    // Combines a grey feature with a shape feature. The averages 9 and 5 pass the first condition,
    // but the second blob has area 4 and fails the second, so just the single pixel at (0,0) goes.
    EXPECT_EQ(RemoveGrayScaleBlobsExp(image, gray, Connected::FourConnected, "( AveragePixel >= 4 ) and ( Area < 4 )",
                                      DefaultBlobAnalyseModifier),
              1);
    EXPECT_EQ(RemovalDrawing(image), (RemovalRows{"..11.", "..11.", ".....", "111.."}));

    auto labels = DrawnLabels<TypeParam>({"1.2", "...", "4.4"}, Connected::EightConnected);
    const auto grayLabels = DrawnLabels<TypeParam>({"5.1", "...", "1.9"}, Connected::NotConnected);
    // Labels 1 and 4 reach a largest grey value of 5 and 9 and are removed. The surviving label 2
    // is drawn as 1, where the range form kept the 2.
    EXPECT_EQ(RemoveGrayScaleLabelsExp(labels, grayLabels, "MaxPixel >= 5", DefaultBlobAnalyseModifier), 2);
    EXPECT_EQ(RemovalDrawing(labels), (RemovalRows{"..1", "...", "..."}));
}

TYPED_TEST(BlobRemovalTest, RemovalByExpressionRefusals) {
    using Img = TypeParam;
    const auto& mod = DefaultBlobAnalyseModifier;
    Img none;
    EXPECT_EQ(ErrorOf([&] { RemoveBlobsExp(none, Connected::EightConnected, "Area > 1", mod); }),
              "[RemoveGrayScaleBlobsExp] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { RemoveLabelsExp(none, "Area > 1", mod); }),
              "[RemoveGrayScaleLabelsExp] image is not initialised");

    // Parse errors and the NotConnected refusal come before the labelling.
    auto binary = DrawnLabels<Img>(kRangeBlobs, Connected::NotConnected);
    EXPECT_EQ(ErrorOf([&] { RemoveBlobsExp(binary, Connected::EightConnected, "! ! Area", mod); }),
              "[RemoveBlobsExp::RemoveBlobsExpParse] unknown operator: !");
    EXPECT_EQ(ErrorOf([&] { RemoveBlobsExp(binary, Connected::NotConnected, "Area > 1", mod); }),
              "[GrayScaleBlobAnalysis] labelledImage is not labeled");
    EXPECT_EQ(ErrorOf([&] { RemoveLabelsExp(binary, "Area > 1", mod); }),
              "[GrayScaleBlobAnalysis] labelledImage is not labeled");
    EXPECT_EQ(RemovalDrawing(binary), kRangeBlobs);
    EXPECT_EQ(binary.GetConnected(), Connected::NotConnected);

    // Evaluation errors arise per blob: after the labelling, and only when there is a blob.
    EXPECT_EQ(ErrorOf([&] { RemoveBlobsExp(binary, Connected::FourConnected, "( Area > 10", mod); }),
              "[RemoveBlobsExp::RemoveBlobsExpExec] can not evaluate expression");
    // The labelling is not undone when evaluation fails: the caller is left with label values and
    // a FourConnected mark in place of the 0/1 image. The next check builds on this, using it as a
    // ready labelled image.
    EXPECT_EQ(RemovalDrawing(binary), (RemovalRows{"1.22.", "..22.", ".....", "333.."}));
    EXPECT_EQ(binary.GetConnected(), Connected::FourConnected);
    auto labels = binary;
    EXPECT_EQ(ErrorOf([&] { RemoveLabelsExp(labels, "Area < 10 20", mod); }),
              "[RemoveBlobsExp::RemoveBlobsExpExec] too many operands");
    // The label form has no labelling step of its own, so a failed evaluation leaves its pixels as
    // they were.
    EXPECT_EQ(RemovalDrawing(labels), RemovalDrawing(binary));
    auto empty = DrawnLabels<Img>({"...", "..."}, Connected::EightConnected);
    // The same malformed expression that failed above passes here, since there is no blob to
    // evaluate it for.
    EXPECT_EQ(RemoveBlobsExp(empty, Connected::EightConnected, "( Area > 10", mod), 0);
    // The label form refuses an image marked NotConnected, so the mark is set explicitly before
    // the call.
    empty.SetConnected(Connected::EightConnected);
    EXPECT_EQ(RemoveLabelsExp(empty, "", mod), 0);
}

TEST(BlobRemoval, ExpressionAndRangeAgreeOnNoiseAtOneAndAllThreads) {
    const auto run = [](bool parallel) {
        const korv_test::ParallelMode mode(parallel);
        Int16Image byRange = RemovalNoise();
        Int16Image byExp = RemovalNoise();
        // Height is a whole number of rows, so the inclusive range 2 to 3 and the two comparisons
        // in the expression select the same blobs.
        const std::int32_t removed = RemoveBlobs(byRange, Connected::EightConnected, BA_Height, 2, 3, UseXOrY::UseX,
                                                 DefaultBlobAnalyseModifier);
        EXPECT_EQ(RemoveBlobsExp(byExp, Connected::EightConnected, "(Height >= 2) and (Height <= 3)",
                                 DefaultBlobAnalyseModifier),
                  removed);
        EXPECT_EQ(RemovalDrawing(byExp), RemovalDrawing(byRange));
        return std::tuple(removed, RemovalDrawing(byExp));
    };
    const auto serial = run(false);
    EXPECT_GT(std::get<0>(serial), 0);
    // Agreement between the two forms is checked inside each run; this compares the runs with each
    // other, so a result that depends on the thread count fails even if both forms change alike.
    EXPECT_EQ(run(true), serial);
}

}  // namespace
