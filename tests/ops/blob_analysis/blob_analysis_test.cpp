/*
 * Runs blob measurement on small labelled images and compares the resulting table of records with
 * known values. Most images are drawn from rows of text, where a digit is a label and a dot is
 * background; the others are filled from generators with fixed seeds, so a failure repeats
 * exactly. Expected values come from hand calculation, from a separate pixel scan or formula
 * inside the test, or from a second run that must give the same records. BlobAnalysis takes grey
 * values from the labelled image itself, while GrayScaleBlobAnalysis takes them from a second
 * image of the same size. The caller owns the result table, and several tests fill it beforehand
 * to show that a failed call leaves it as it was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "ops/blob_analysis/blob_analysis.h"
#include "ops/blobs/label_blobs.h"
#include "tests/ops/blob_analysis/blob_test_support.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::DrawnLabels;
using korv_test::ErrorOf;

namespace {
// The fixture holds no state, so every test builds its own images and tables and the tests can run
// in any order.
template <class Img>
class BlobAnalysisTest : public ::testing::Test {};
// Each TYPED_TEST body is compiled once per image class in this list, with TypeParam as the class.
// Labels and grey values used in the typed tests must therefore fit the narrowest pixel type, a
// byte, unless a test branches on the type or skips it.
TYPED_TEST_SUITE(BlobAnalysisTest, korv_test::IntImageClasses);

// A 4 x 3 rectangle (label 1), a disk of radius 2 around (8,3) (label 2) and one pixel in the
// first column (label 3).
const std::vector<std::string> kShapes = {
    "............",
    ".1111...2...",
    ".1111..222..",
    ".1111.22222.",
    ".......222..",
    "........2...",
    "............",
    "3...........",
};

// Shared by the two tests that work out kShapes by hand. Those tests also read features that are
// not listed here, such as BA_TopLeft and BA_MomentsSR1, which the converter still delivers from
// the record.
const BlobAnalyseSet kMomentSet = {BA_Area, BA_CentreOfGravity, BA_Moments_xx, BA_Moments_xy, BA_Moments_yy,
                                   BA_Orientation, BA_Eccentricity, BA_Hu1, BA_Hu2, BA_Hu3, BA_Hu7,
                                   BA_TopMostLeft, BA_TopMostRight, BA_BottomMostLeft, BA_BottomMostRight,
                                   BA_LeftMostTop, BA_LeftMostBottom, BA_RightMostTop, BA_RightMostBottom};

// Shorthand for a run with the default modifier and an empty table. With the default NoSort the
// sort feature plays no part. Tests that need their own modifier, a separate grey image or a table
// filled beforehand call the analysis functions directly.
template <class Img>
BlobAnalyseTab Analyse(const Img& image, const BlobAnalyseSet& set, int nrBlobs, SortOrder order = NoSort,
                       BlobAnalyse sortBA = BA_Area) {
    BlobAnalyseTab tab;
    BlobAnalysis(image, set, nrBlobs, tab, order, sortBA, 0, DefaultBlobAnalyseModifier);
    return tab;
}

// Feature and Point look a value up by its BlobAnalyse id instead of by record field, so
// expectations written with them cover the converter as well as the measurement.
double Feature(const BlobAnalyseResult& r, BlobAnalyse ba) { return GetBARConv().ToDouble(r, ba); }
XYCoord Point(const BlobAnalyseResult& r, BlobAnalyse ba) { return GetBARConv().ToXYCoord(r, ba); }
}  // namespace

// Moments here are sums of squared deviations over the pixels, not averages. In x the deviations
// from 2.5 give 2.25 + 0.25 + 0.25 + 2.25 = 5 per row, times 3 rows = 15. In y the deviations from
// 2 give 1 + 0 + 1 = 2 per column, times 4 columns = 8.
TYPED_TEST(BlobAnalysisTest, RectangleByHand) {
    const auto image = DrawnLabels<TypeParam>(kShapes);
    const BlobAnalyseTab tab = Analyse(image, kMomentSet, 3);
    ASSERT_EQ(tab.size(), 3u);
    const BlobAnalyseResult& r = tab[0];
    EXPECT_EQ(r.label, 1);
    EXPECT_EQ(r.area, 12);
    EXPECT_EQ(GetBARConv().ToXYCoord(r, BA_TopLeft), (XYCoord{1, 1}));
    // Box corners are inclusive pixel positions: columns 1 to 4 make a width of 4, rows 1 to 3 a
    // height of 3.
    EXPECT_EQ(GetBARConv().ToXYCoord(r, BA_BottomRight), (XYCoord{4, 3}));
    EXPECT_EQ(GetBARConv().ToCoord2D(r, BA_CentreOfGravity), (Coord2D{2.5, 2}));
    EXPECT_EQ(Feature(r, BA_Moments_xx), 15.0);
    EXPECT_EQ(Feature(r, BA_Moments_yy), 8.0);
    EXPECT_EQ(Feature(r, BA_Moments_xy), 0.0);
    // Scaling divides by the squared area, 12 * 12 = 144. SR1 is then the sum of the scaled xx and
    // yy, (15 + 8) / 144, and SR2 the square of their difference, since the xy moment is 0.
    EXPECT_EQ(Feature(r, BA_MomentsScale_xx), 15.0 / 144);
    EXPECT_EQ(Feature(r, BA_MomentsSR1), 23.0 / 144);
    EXPECT_DOUBLE_EQ(Feature(r, BA_MomentsSR2), (7.0 / 144) * (7.0 / 144));
    EXPECT_EQ(Feature(r, BA_Orientation), 0.0);
    // The squared difference of the two moments over their squared sum: 7 * 7 / (23 * 23).
    EXPECT_DOUBLE_EQ(Feature(r, BA_Eccentricity), 49.0 / 529);
    // The record holds the base 10 logarithm of an invariant, not the invariant itself: hu1 from
    // SR1 and hu2 from SR2. An invariant that is exactly 0 has no logarithm and is recorded as 0.
    EXPECT_DOUBLE_EQ(r.hu1, std::log10(23.0 / 144));
    EXPECT_DOUBLE_EQ(r.hu2, std::log10(49.0 / (144.0 * 144)));
    EXPECT_EQ(r.hu3, 0.0);  // symmetric: every third-order moment is exactly 0
    EXPECT_EQ(r.hu7, 0.0);
    struct Corner { BlobAnalyse ba; XYCoord at; };
    // On a rectangle the eight extreme points fall on four corners, each reached through two ids.
    // The id is added to the failure message because the loop would otherwise not show which one
    // differs.
    for (const Corner c : {Corner{BA_TopMostLeft, {1, 1}}, {BA_TopMostRight, {4, 1}}, {BA_BottomMostLeft, {1, 3}},
                           {BA_BottomMostRight, {4, 3}}, {BA_LeftMostTop, {1, 1}}, {BA_LeftMostBottom, {1, 3}},
                           {BA_RightMostTop, {4, 1}}, {BA_RightMostBottom, {4, 3}}})
        EXPECT_EQ(Point(r, c.ba), c.at) << c.ba;
}

// The disk has rows of 1, 3, 5, 3 and 1 pixels, 13 in all. Its columns give 1 * 4 + 3 * 1 + 0 + 3
// * 1 + 1 * 4 = 14 for the xx moment, and by symmetry the same for yy.
TYPED_TEST(BlobAnalysisTest, DiskAndSinglePixelByHand) {
    const auto image = DrawnLabels<TypeParam>(kShapes);
    const BlobAnalyseTab tab = Analyse(image, kMomentSet, 3);
    ASSERT_EQ(tab.size(), 3u);
    const BlobAnalyseResult& disk = tab[1];
    EXPECT_EQ(disk.area, 13);
    EXPECT_EQ(GetBARConv().ToCoord2D(disk, BA_CentreOfGravity), (Coord2D{8, 3}));
    EXPECT_EQ(Feature(disk, BA_Moments_xx), 14.0);
    EXPECT_EQ(Feature(disk, BA_Moments_yy), 14.0);
    // With equal moments and no xy part the direction is undefined, and the result is then pi / 2,
    // not 0 as for the rectangle.
    EXPECT_EQ(Feature(disk, BA_Orientation), 2.0 * std::atan(1.0));  // no axis: t = n = 0
    EXPECT_EQ(Feature(disk, BA_Eccentricity), 0.0);
    EXPECT_DOUBLE_EQ(disk.hu1, std::log10(28.0 / 169));
    EXPECT_EQ(disk.hu2, 0.0);
    EXPECT_EQ(disk.hu3, 0.0);
    // Each tip of the disk is a single pixel, so the left and right, or top and bottom, variants
    // of an extreme point coincide.
    EXPECT_EQ(Point(disk, BA_TopMostLeft), (XYCoord{8, 1}));
    EXPECT_EQ(Point(disk, BA_LeftMostTop), (XYCoord{6, 3}));
    EXPECT_EQ(Point(disk, BA_RightMostBottom), (XYCoord{10, 3}));
    EXPECT_EQ(Point(disk, BA_BottomMostRight), (XYCoord{8, 5}));

    const BlobAnalyseResult& dot = tab[2];
    EXPECT_EQ(dot.area, 1);
    for (const BlobAnalyse ba : {BA_TopLeft, BA_BottomRight, BA_TopMostLeft, BA_LeftMostBottom, BA_RightMostTop,
                                 BA_BottomMostRight})
        EXPECT_EQ(Point(dot, ba), (XYCoord{0, 7})) << ba;
    EXPECT_EQ(dot.hu1, 0.0);  // fewer than 2 pixels: no invariants
}

// A record appears only for a label that occurs in the image and lies in 1..nrBlobs. Label 3 is
// absent, so label 4 sits at index 2: an index into the table is not label - 1.
TYPED_TEST(BlobAnalysisTest, RecordsOnlyForLabelsPresent) {
    const auto image = DrawnLabels<TypeParam>({"1.2..", "....4"});
    // The feature set is empty, yet this is no error, and the records still carry label and area.
    EXPECT_EQ(korv_test::ErrorOf([&] { Analyse(image, {}, 4); }), korv_test::kNoError);
    const BlobAnalyseTab tab = Analyse(image, {}, 4);
    ASSERT_EQ(tab.size(), 3u);
    EXPECT_EQ(tab[0].label, 1);
    EXPECT_EQ(tab[1].label, 2);
    EXPECT_EQ(tab[2].label, 4);
    EXPECT_EQ(tab[2].area, 1);
    // Labels above nrBlobs are not measured.
    EXPECT_EQ(Analyse(image, {}, 2).size(), 2u);
    // With nrBlobs zero or negative the call succeeds and clears the table, so the old record with
    // label 9 must be gone. This differs from a refused call, which keeps the old content.
    BlobAnalyseTab old{BlobAnalyseResult(9)};
    BlobAnalysis(image, {BA_Area}, 0, old, NoSort, BA_Area, 0, DefaultBlobAnalyseModifier);
    EXPECT_TRUE(old.empty());
    old.assign(1, BlobAnalyseResult(9));
    BlobAnalysis(image, {BA_Area}, -3, old, SortUp, BA_Area, 0, DefaultBlobAnalyseModifier);
    EXPECT_TRUE(old.empty());
}

TYPED_TEST(BlobAnalysisTest, SortedOnRequest) {
    const auto image = DrawnLabels<TypeParam>(kShapes);
    auto labels = [](const BlobAnalyseTab& tab) {
        std::vector<int> l;
        for (const auto& r : tab) l.push_back(r.label);
        return l;
    };
    // The areas are 12, 13 and 1 for labels 1, 2 and 3. SortUp puts the largest first (13, 12, 1)
    // and SortDown the smallest first (1, 12, 13), which is easy to read the wrong way round.
    EXPECT_EQ(labels(Analyse(image, {BA_Area}, 3, SortUp, BA_Area)), (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(labels(Analyse(image, {BA_Area}, 3, SortDown, BA_Area)), (std::vector<int>{3, 1, 2}));
    // NoSort takes any sort feature, in the set or not.
    EXPECT_EQ(labels(Analyse(image, {BA_Area}, 3, NoSort, BA_Width)), (std::vector<int>{1, 2, 3}));
}

TYPED_TEST(BlobAnalysisTest, GreyFeatures) {
    using T = typename TypeParam::PixelType;
    const auto image = DrawnLabels<TypeParam>(kShapes);
    const BlobAnalyseSet set{BA_MinPixel, BA_MaxPixel, BA_AveragePixel, BA_MedianPixel, BA_ModalPixel,
                             BA_StandardDeviation, BA_IsoData, BA_SumPixels, BA_WeightedCoG};
    // Its own grey image: every grey value is the label.
    const BlobAnalyseTab self = Analyse(image, set, 3);
    ASSERT_EQ(self.size(), 3u);
    EXPECT_EQ(self[1].averagePixel, 2.0);
    EXPECT_EQ(self[1].sumPixels, 26.0);
    EXPECT_EQ(self[1].standardDeviation, 0.0);
    EXPECT_EQ(self[1].minPixel, 2);
    EXPECT_EQ(self[1].medianPixel, 2.0);
    EXPECT_EQ(GetBARConv().ToCoord2D(self[1], BA_WeightedCoG), (Coord2D{8, 3}));

    // Grey value x + y on the rectangle: 2..5, 3..6, 4..7.
    TypeParam gray(image.GetHeight(), image.GetWidth());
    for (int y = 0; y < gray.GetHeight(); ++y)
        for (int x = 0; x < gray.GetWidth(); ++x) gray.PixelAt(x, y) = static_cast<T>(x + y);
    BlobAnalyseTab tab;
    GrayScaleBlobAnalysis(image, gray, set, 3, tab, NoSort, BA_Area, 0, DefaultBlobAnalyseModifier);
    const BlobAnalyseResult& r = tab[0];
    EXPECT_EQ(r.minPixel, 2);
    EXPECT_EQ(r.maxPixel, 7);
    EXPECT_EQ(Feature(r, BA_MaxPixel), 7.0);
    // The twelve values in order are 2 3 3 4 4 4 5 5 5 6 6 7, with sum 54 and average 4.5. The two
    // middle ones are 4 and 5, and the median is the lower, not their mean. 4 and 5 also tie as
    // the most frequent value with three pixels each, and the lower one is reported.
    EXPECT_EQ(r.averagePixel, 4.5);
    EXPECT_EQ(r.medianPixel, 4.0);
    EXPECT_EQ(r.modalPixel, 4.0);
    // Squared deviations add up to 23 and are divided by n - 1 = 11, the sample form.
    EXPECT_DOUBLE_EQ(r.standardDeviation, std::sqrt(23.0 / 11));
    EXPECT_EQ(r.sumPixels, 54.0);
    // Each grey value is multiplied by its column x, row by row; the last factor is a double so
    // that the whole sum is one.
    EXPECT_EQ(r.sumWX, 2 * 1 + 3 * 2 + 4 * 3 + 5 * 4 + 3 * 1 + 4 * 2 + 5 * 3 + 6 * 4 + 4 * 1 + 5 * 2 + 6 * 3 + 7 * 4.0);
}

TYPED_TEST(BlobAnalysisTest, NegativeValuesAreBackgroundExceptInByteImages) {
    using T = typename TypeParam::PixelType;
    auto image = DrawnLabels<TypeParam>({"11.", "..."});
    // In an unsigned byte image -1 is stored as 255, which is a valid label because nrBlobs is
    // 255. In the signed types it stays negative and gets no record.
    image.PixelAt(2, 1) = static_cast<T>(-1);
    const BlobAnalyseTab tab = Analyse(image, {BA_Area}, 255);
    if constexpr (std::is_same_v<T, unsigned char>) {
        ASSERT_EQ(tab.size(), 2u);
        EXPECT_EQ(tab[1].label, 255);
    } else {
        ASSERT_EQ(tab.size(), 1u);
    }
    EXPECT_EQ(tab[0].area, 2);
}

// Each case breaks one precondition and expects its exact message. The table starts with a marker
// record, label 42, which must survive, so the checks have to come before the table is touched.
TYPED_TEST(BlobAnalysisTest, Refusals) {
    const auto image = DrawnLabels<TypeParam>({"1.2", "..."});
    const TypeParam empty;
    const TypeParam other(3, 3);
    auto notLabelled = image;
    // The pixels stay the same and only the connectivity mark is removed: the analysis recognises
    // a labelled image by that mark and not by its content.
    notLabelled.SetConnected(Connected::NotConnected);
    struct Case { const TypeParam* labelled; const TypeParam* gray; BlobAnalyseSet set; SortOrder order; std::string error; };
    const Case cases[] = {
        {&empty, &image, {BA_Area}, NoSort, "labelledImage is not initialised"},
        {&image, &other, {BA_Area}, NoSort, "grayImage and labelledImage should have same height end width"},
        {&image, &empty, {BA_Area}, NoSort, "grayImage and labelledImage should have same height end width"},
        {&notLabelled, &notLabelled, {BA_Area}, NoSort, "labelledImage is not labeled"},
        {&image, &image, {BA_Height}, SortUp, "sort criteria not in BlobAnalyse set"},
    };
    for (const Case& c : cases) {
        BlobAnalyseTab tab{BlobAnalyseResult(42)};
        EXPECT_EQ(ErrorOf([&] {
                      GrayScaleBlobAnalysis(*c.labelled, *c.gray, c.set, 2, tab, c.order, BA_Area, 0,
                                            DefaultBlobAnalyseModifier);
                  }),
                  "[GrayScaleBlobAnalysis] " + c.error);
        ASSERT_EQ(tab.size(), 1u);
        EXPECT_EQ(tab[0].label, 42);
    }
    // Sorting by NotUsed fails as soon as two records are compared, leaving the table.
    BlobAnalyseTab tab{BlobAnalyseResult(42)};
    // BA_NotUsed is in the set, so the check on the sort feature passes and the failure arises
    // later, inside the sort. The image has two blobs because one record would need no comparison.
    EXPECT_EQ(ErrorOf([&] {
                  BlobAnalysis(image, {BA_NotUsed}, 2, tab, SortUp, BA_NotUsed, 0, DefaultBlobAnalyseModifier);
              }),
              "[BAR_Conv::ToInt] blob analyse result function not initialised");
    EXPECT_EQ(tab[0].label, 42);
}

// The results must be bit for bit equal whatever the number of threads. Records are compared by
// position, so blobs of equal area must also end up in the same order in both runs.
TYPED_TEST(BlobAnalysisTest, SameAtOneAndSeveralThreads) {
    using T = typename TypeParam::PixelType;
    // The output of mt19937 is fixed by the standard, and the seed makes the image the same on
    // every run. Adding, removing or reordering draws changes the whole image after that point.
    std::mt19937 random(7);
    TypeParam image(181, 157);
    // Rectangles of random labels over each other, touching the first row and column too.
    for (int k = 0; k < 400; ++k) {
        const int x0 = static_cast<int>(random() % 157), y0 = static_cast<int>(random() % 181);
        const int w = 1 + static_cast<int>(random() % 12), h = 1 + static_cast<int>(random() % 9);
        // Labels run from 1 to 120, matching nrBlobs below and fitting a byte. Later rectangles
        // cover earlier ones and repeat labels, so one label may consist of separate pieces.
        const T label = static_cast<T>(1 + random() % 120);
        for (int y = y0; y < std::min(181, y0 + h); ++y)
            for (int x = x0; x < std::min(157, x0 + w); ++x) image.PixelAt(x, y) = label;
    }
    // The labels are written directly and not by LabelBlobs, so the image has to be marked as
    // labelled here or the analysis refuses it.
    image.SetConnected(Connected::FourConnected);
    const BlobAnalyseSet set{BA_Area, BA_TopMostLeft, BA_BottomMostRight, BA_LeftMostTop, BA_RightMostBottom,
                             BA_Hu4, BA_SumXY, BA_WeightedCoG, BA_StandardDeviation, BA_IsoData};
    BlobAnalyseTab serial, parallel;
    {
        // The block bounds the lifetime of the mode object, so that each setting covers just one
        // run.
        korv_test::ParallelMode mode(false);
        BlobAnalysis(image, set, 120, serial, SortDown, BA_Area, 0, DefaultBlobAnalyseModifier);
    }
    {
        korv_test::ParallelMode mode(true);
        BlobAnalysis(image, set, 120, parallel, SortDown, BA_Area, 0, DefaultBlobAnalyseModifier);
    }
    // Guards against a comparison that passes because both tables are empty or nearly so.
    ASSERT_GT(serial.size(), 50u);
    // Tolerance 0: every field the same; the isoData field too.
    EXPECT_TRUE(BlobAnalyseTabEqual(serial, parallel, 0.0));
    for (std::size_t i = 0; i < serial.size(); ++i) EXPECT_EQ(serial[i].isoData, parallel[i].isoData);
}

// Boundary features are followed along the outer pixels of a blob, with distances taken between
// pixel centres. This is why the longest chord of the 4 x 3 rectangle is sqrt(3 * 3 + 2 * 2),
// while length and breadth count whole pixels and stay 4 and 3.
TYPED_TEST(BlobAnalysisTest, BoundaryFeaturesByHand) {
    const auto image = DrawnLabels<TypeParam>(kShapes);
    const BlobAnalyseSet set{BA_Perimeter, BA_FormFactor, BA_Top, BA_Left, BA_Right, BA_Bottom, BA_Length,
                             BA_Breadth, BA_EllipsFit, BA_MaxCord, BA_MaxCordC1, BA_ExCircleC2, BA_ExCircleCentre,
                             BA_PolygonVertices};
    // The tolerance has to be lowered for these small shapes; with the default one no polygon
    // arises, as the end of the test shows.
    BlobAnalyseModifier fine;
    fine.approxPolygonMinDistance = 1;
    BlobAnalyseTab tab;
    BlobAnalysis(image, set, 3, tab, NoSort, BA_Area, 0, fine);
    ASSERT_EQ(tab.size(), 3u);
    const BlobAnalyseResult& rect = tab[0];
    const double pi = 4.0 * std::atan(1.0);
    EXPECT_DOUBLE_EQ(rect.perimeter, 10 * 0.948);  // ten axis steps around 4 x 3
    // The form factor is 4 * pi * area / perimeter squared, here with perimeter 10 * 0.948 = 9.48.
    EXPECT_DOUBLE_EQ(rect.formFactor, 12 * 4 * pi / (9.48 * 9.48));
    // Orientation 0: the oriented box is the bounding box, its top corner the top-left one.
    EXPECT_EQ(rect.topPoint, (XYCoord{1, 1}));
    EXPECT_EQ(rect.leftPoint, (XYCoord{1, 3}));
    EXPECT_EQ(rect.rightPoint, (XYCoord{4, 1}));
    EXPECT_EQ(rect.bottomPoint, (XYCoord{4, 3}));
    EXPECT_EQ(Feature(rect, BA_Length), 4.0);
    EXPECT_EQ(Feature(rect, BA_Breadth), 3.0);
    // The area over that of the ellipse with axes 4 and 3, pi / 4 * 4 * 3. The result, about 1.27,
    // is above 1 because the rectangle's corners stick out of the ellipse.
    EXPECT_DOUBLE_EQ(Feature(rect, BA_EllipsFit), 12.0 / (4 * 0.7853981633974483 * 3));
    // The first pair at the greatest distance in walking order: the top-left and bottom-right pixels.
    EXPECT_EQ(rect.maxCordC1, (XYCoord{1, 1}));
    EXPECT_EQ(Point(rect, BA_ExCircleC2), (XYCoord{4, 3}));
    EXPECT_EQ(rect.maxCord, std::sqrt(13.0));
    // The centre lies halfway between the chord ends (1,1) and (4,3).
    EXPECT_EQ(GetBARConv().ToCoord2D(rect, BA_ExCircleCentre), (Coord2D{2.5, 2}));
    EXPECT_EQ(rect.polygonVertices, 4);
    EXPECT_EQ(tab[1].polygonVertices, 4);  // the disk's longest chord and two more

    // A single pixel has no boundary steps, so fixed values apply: perimeter, form factor and
    // longest chord are 1, the points are the pixel itself, and there is no polygon.
    const BlobAnalyseResult& dot = tab[2];
    EXPECT_EQ(dot.perimeter, 1.0);
    EXPECT_EQ(dot.formFactor, 1.0);
    EXPECT_EQ(dot.maxCord, 1.0);
    EXPECT_EQ(dot.maxCordC1, (XYCoord{0, 7}));
    EXPECT_EQ(dot.topPoint, (XYCoord{0, 7}));
    EXPECT_EQ(dot.bottomPoint, (XYCoord{0, 7}));
    EXPECT_EQ(dot.polygonVertices, 0);

    // The default tolerance of 10 pixels is longer than any chord here: no polygon.
    BlobAnalysis(image, {BA_PolygonVertices}, 3, tab, NoSort, BA_Area, 0, DefaultBlobAnalyseModifier);
    EXPECT_EQ(tab[0].polygonVertices, 0);
}

// In an 8-connected image an axis step counts 0.948 and a diagonal one 1.343, in a 4-connected
// image a step counts 1. The walk is closed, so two neighbouring pixels give two steps, there and
// back.
TYPED_TEST(BlobAnalysisTest, PerimeterByConnectivity) {
    struct Case { std::vector<std::string> rows; Connected connected; double perimeter; };
    const Case cases[] = {
        {{"111", "111", "111"}, Connected::EightConnected, 8 * 0.948},
        {{"111", "111", "111"}, Connected::FourConnected, 8.0},
        {{"11"}, Connected::EightConnected, 2 * 0.948},
        {{"11"}, Connected::FourConnected, 2.0},
        {{"1.", ".1"}, Connected::EightConnected, 2 * 1.343},
    };
    for (const Case& c : cases) {
        const auto image = DrawnLabels<TypeParam>(c.rows, c.connected);
        const BlobAnalyseTab tab = Analyse(image, {BA_Perimeter}, 1);
        ASSERT_EQ(tab.size(), 1u);
        EXPECT_DOUBLE_EQ(tab[0].perimeter, c.perimeter) << c.rows.size() << " rows";
    }
}

// Here the failure comes from a pass inside the analysis and not from the checks on the arguments,
// and the table must still keep its marker record.
TYPED_TEST(BlobAnalysisTest, PassErrorsLeaveTheTable) {
    const auto image = DrawnLabels<TypeParam>({"11.", "..2"});
    BlobAnalyseModifier bad;
    bad.approxPolygonMinDistance = 0;
    BlobAnalyseTab tab{BlobAnalyseResult(42)};
    // Blob 1 has two pixels, enough for the polygon step to run and refuse the distance of 0. The
    // same modifier passes below, where no blob has more than one pixel.
    EXPECT_EQ(ErrorOf([&] { BlobAnalysis(image, {BA_PolygonVertices}, 2, tab, NoSort, BA_Area, 0, bad); }),
              "[ApproxPolygon] minDistance must >= 1");
    ASSERT_EQ(tab.size(), 1u);
    EXPECT_EQ(tab[0].label, 42);
    // Single pixels only: nothing is approximated, nothing fails.
    const auto dots = DrawnLabels<TypeParam>({"1.2"});
    BlobAnalysis(dots, {BA_PolygonVertices}, 2, tab, NoSort, BA_Area, 0, bad);
    ASSERT_EQ(tab.size(), 2u);
    EXPECT_EQ(tab[1].polygonVertices, 0);
}

// Distances count steps to the background. The 4 x 3 rectangle has distance 1 on its rim and 2 at
// (2,2) and (3,2); the chord across a ridge pixel of distance d is 2 * d - 1, so 3 here and 1 for
// the single pixel.
TYPED_TEST(BlobAnalysisTest, DistanceFeaturesByHand) {
    const auto image = DrawnLabels<TypeParam>(kShapes);
    BlobAnalyseTab tab = Analyse(image, {BA_InCircleCentre, BA_InCircleC1, BA_InCircleC2, BA_InCircleR, BA_MinCord,
                                         BA_MinCordC1, BA_MinCordC2}, 3);
    ASSERT_EQ(tab.size(), 3u);
    // The 4 x 3 rectangle: the first pixel two steps from the background is (2,2); its nearest
    // background pixel lies straight above (the upper of two at equal distance), so the
    // diameter of radius 1.5 runs from (2,1) to (2,3).
    const BlobAnalyseResult& rect = tab[0];
    EXPECT_EQ(rect.inCircleCentre, (XYCoord{2, 2}));
    EXPECT_EQ(rect.inCircleC1, (XYCoord{2, 1}));
    EXPECT_EQ(rect.inCircleC2, (XYCoord{2, 3}));
    // Half the distance between the end points (2,1) and (2,3), measured between pixel centres.
    EXPECT_EQ(Feature(rect, BA_InCircleR), 1.0);
    // The ridge of the rectangle is its middle row at distance 2: chord 3 across it.
    EXPECT_EQ(rect.minCord, 3.0);
    EXPECT_EQ(tab[1].inCircleCentre, (XYCoord{8, 3}));  // the disk's centre
    // The pixel lies in the bottom left corner of the image, so on two sides it has the image
    // border and no background pixels to measure against.
    const BlobAnalyseResult& dot = tab[2];
    EXPECT_EQ(dot.inCircleCentre, (XYCoord{0, 7}));
    EXPECT_EQ(dot.inCircleC2, (XYCoord{0, 7}));
    EXPECT_EQ(dot.minCord, 1.0);
    EXPECT_EQ(dot.minCordC1, (XYCoord{0, 7}));

    BlobAnalyseModifier strict;
    // The lower limit for the shortest chord: a blob whose value falls below it gets 0. The table
    // is filled anew by this call, so it is indexed again afterwards and the references taken
    // above are not used any more.
    strict.minMinCord = 2;
    BlobAnalysis(image, {BA_MinCord}, 3, tab, NoSort, BA_Area, 0, strict);
    EXPECT_EQ(tab[2].minCord, 0.0);  // a single pixel, minMinCord above 1
    // A negative limit is not treated as no limit; it makes the pass fail.
    strict.minMinCord = -1;
    EXPECT_EQ(ErrorOf([&] { BlobAnalysis(image, {BA_MinCord}, 3, tab, NoSort, BA_Area, 0, strict); }),
              "[SetSelectedToValue] low > high");
}

// The second ring touches the right and bottom edges of the image, so its hole is bounded by the
// ring alone. Its area is 25 - 9 = 16 pixels, which gives the holes ratio 9 / 16 against the
// blob's own pixels and not against the filled square.
TYPED_TEST(BlobAnalysisTest, HolesByHand) {
    const std::vector<std::string> rows = {
        ".........",
        ".111.....",
        ".1.1.....",
        ".111.....",
        ".........",
        "....22222",
        "....2...2",
        "....2...2",
        "....2...2",
        "....22222",
    };
    const BlobAnalyseSet set{BA_NrOfHoles, BA_AreaHoles, BA_AreaHolesRatio, BA_PerimeterHoles};
    struct Case { Connected connected; double squarePerimeter; };
    // The background of an 8-connected image is 4-connected and the reverse.
    for (const Case c : {Case{Connected::EightConnected, 8.0}, Case{Connected::FourConnected, 8 * 0.948}}) {
        const auto image = DrawnLabels<TypeParam>(rows, c.connected);
        const BlobAnalyseTab tab = Analyse(image, set, 2);
        ASSERT_EQ(tab.size(), 2u);
        EXPECT_EQ(tab[0].nrOfHoles, 1);
        EXPECT_EQ(tab[0].areaHoles, 1);
        EXPECT_EQ(tab[0].perimeterHoles, 1.0);
        EXPECT_EQ(tab[1].nrOfHoles, 1);
        EXPECT_EQ(tab[1].areaHoles, 9);
        EXPECT_EQ(Feature(tab[1], BA_AreaHolesRatio), 9.0 / 16);
        EXPECT_DOUBLE_EQ(tab[1].perimeterHoles, c.squarePerimeter);
    }
    // A gap at a corner opens the hole to the outside only for an 8-connected background.
    const std::vector<std::string> corner = {"11.", "1.1", "111"};
    EXPECT_EQ(Analyse(DrawnLabels<TypeParam>(corner, Connected::EightConnected), set, 1)[0].nrOfHoles, 1);
    EXPECT_EQ(Analyse(DrawnLabels<TypeParam>(corner, Connected::FourConnected), set, 1)[0].nrOfHoles, 0);
    // A blob inside a hole belongs to the hole of the blob around it.
    const auto nested = DrawnLabels<TypeParam>({"11111", "1...1", "1.2.1", "1...1", "11111"});
    // The hole is 3 x 3 and counts all 9 pixels, including the one that belongs to blob 2.
    EXPECT_EQ(Analyse(nested, set, 2)[0].areaHoles, 9);
}

TYPED_TEST(BlobAnalysisTest, BendingAlongTheBoundaryByHand) {
    // A 3 x 3 square whose grey values rise outwards from its centre: the edge directions at its
    // boundary, clockwise from the top-left corner, are -3/4, -1/2, -1/4, 0, 1/4, 1/2, 3/4 and 1
    // times pi. The grey values around the box (9) would turn the edges if they were read.
    const auto labelled = DrawnLabels<TypeParam>({".....", ".111.", ".111.", ".111.", "....."});
    TypeParam gray = DrawnLabels<TypeParam>({"99999", "92129", "91019", "92129", "99999"});
    const BlobAnalyseSet set{BA_BendingEnergy, BA_Curvature};
    // Changes in thousandths of a radian: 2356 from the last point (3141) to the first (-2356),
    // taken modulo 3141, then 786, 785, 785, 785, 785, 786; the last pair is not compared.
    const double big = 2.356 * 2.356, wide = 0.786 * 0.786, step = 0.785 * 0.785;
    struct Case { std::int32_t maxEdgeDiff; double energy; double curvature; };
    // A change counts only if it is greater than the limit. At 785 the four steps of 785 drop out
    // and the two of 786 remain, so with the big one 3 are counted; at 2356 even the big one is
    // excluded. Energy sums the squares of the counted changes, curvature is their number.
    for (const Case c : {Case{500, big + 2 * wide + 4 * step, 7}, Case{785, big + 2 * wide, 3},
                         Case{1000, big, 1}, Case{2356, 0, 0}}) {
        // Only the connectivity mark changes. For a filled square both kinds walk the same eight
        // boundary pixels, so the expected values are the same.
        for (const Connected connected : {Connected::EightConnected, Connected::FourConnected}) {
            auto image = labelled;
            image.SetConnected(connected);
            BlobAnalyseModifier mod;
            mod.bendingEnergyMaxEdgeDiff = c.maxEdgeDiff;
            BlobAnalyseTab tab;
            GrayScaleBlobAnalysis(image, gray, set, 1, tab, NoSort, BA_Area, 0, mod);
            ASSERT_EQ(tab.size(), 1u);
            EXPECT_NEAR(Feature(tab[0], BA_BendingEnergy), c.energy, 1e-12) << c.maxEdgeDiff;
            EXPECT_EQ(Feature(tab[0], BA_Curvature), c.curvature) << c.maxEdgeDiff;
        }
    }
    // An even slope has one direction everywhere: nothing bends, even when every change counts;
    // a single pixel has no boundary to follow.
    const auto twoBlobs = DrawnLabels<TypeParam>({"11..", "11.2"});
    const TypeParam slope = DrawnLabels<TypeParam>({"1234", "1234"});
    BlobAnalyseModifier everyChange;
    // With a limit of -1 even a change of 0 is counted, so curvature shows how many pairs were
    // compared while the energy stays 0.
    everyChange.bendingEnergyMaxEdgeDiff = -1;
    BlobAnalyseTab tab;
    GrayScaleBlobAnalysis(twoBlobs, slope, set, 2, tab, NoSort, BA_Area, 0, everyChange);
    ASSERT_EQ(tab.size(), 2u);
    EXPECT_EQ(tab[0].bendingEnergy, 0.0);
    EXPECT_EQ(tab[0].curvature, 3.0);  // four boundary points, three pairs
    EXPECT_EQ(tab[1].bendingEnergy, 0.0);
    EXPECT_EQ(tab[1].curvature, 0.0);
}

TYPED_TEST(BlobAnalysisTest, EveryPassSameAtOneAndSeveralThreads) {
    using T = typename TypeParam::PixelType;
    // Byte images are left out because the labelling below can need more labels than a byte holds.
    if constexpr (sizeof(T) < 2) GTEST_SKIP() << "many candidate labels";
    std::mt19937 random(11);
    for (const Connected connected : {Connected::EightConnected, Connected::FourConnected}) {
        TypeParam image(97, 131);
        for (int k = 0; k < 90; ++k) {
            const int x0 = static_cast<int>(random() % 131), y0 = static_cast<int>(random() % 97);
            const int w = 1 + static_cast<int>(random() % 15), h = 1 + static_cast<int>(random() % 11);
            const T value = (k % 4 == 3) ? T{0} : T{1};  // some rectangles cut holes and notches
            for (int y = y0; y < std::min(97, y0 + h); ++y)
                for (int x = x0; x < std::min(131, x0 + w); ++x) image.PixelAt(x, y) = value;
        }
        // Turns the 0 and 1 pixels into labels within the same image and returns how many there
        // are. It also leaves the image marked with its connectivity, without which the analysis
        // would refuse it.
        const std::int32_t n = LabelBlobs(image, connected);
        // The set draws on the passes for moments, boundary, distance, holes, grey values and
        // bending together, so that each is compared between the two modes.
        const BlobAnalyseSet set{BA_Area, BA_Perimeter, BA_FormFactor, BA_Top, BA_Left, BA_Hu2, BA_MaxCord,
                                 BA_PolygonVertices, BA_InCircleC1, BA_MinCordC2, BA_NrOfHoles, BA_AreaHoles,
                                 BA_PerimeterHoles, BA_AveragePixel, BA_WeightedCoG, BA_BottomMostLeft,
                                 BA_BendingEnergy, BA_Curvature};
        BlobAnalyseModifier mod;
        mod.approxPolygonMinDistance = 2;
        BlobAnalyseTab serial, parallel;
        {
            korv_test::ParallelMode mode(false);
            BlobAnalysis(image, set, n, serial, SortUp, BA_Perimeter, 0, mod);
        }
        {
            korv_test::ParallelMode mode(true);
            BlobAnalysis(image, set, n, parallel, SortUp, BA_Perimeter, 0, mod);
        }
        ASSERT_GT(serial.size(), 10u);
        EXPECT_TRUE(BlobAnalyseTabEqual(serial, parallel, 0.0));
    }
}

// The rectangle and disk are symmetric, so their third-order invariants vanish and leave those
// formulas untested. This blob of 15 pixels has no such symmetry and gives a logarithm for all
// seven.
TYPED_TEST(BlobAnalysisTest, HuInvariantsOfAnAsymmetricBlob) {
    const std::vector<std::string> rows = {
        "........",
        ".1......",
        ".111....",
        ".11111..",
        "..1111..",
        "....11..",
        "........",
    };
    const auto image = DrawnLabels<TypeParam>(rows);
    // The invariants from central moments taken pixel by pixel.
    std::vector<XYCoord> pixels;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 8; ++x)
            if (rows[y][x] == '1') pixels.push_back({x, y});
    const double N = static_cast<double>(pixels.size());
    double mx = 0, my = 0;
    for (const auto& p : pixels) mx += p.x, my += p.y;
    mx /= N;
    my /= N;
    // A central moment divided by N to the power (p + q) / 2 + 1, which makes it independent of
    // size: N squared for second order, as with the 144 of the rectangle, and N to the power 2.5
    // for third order.
    auto eta = [&](int p, int q) {
        double m = 0;
        for (const auto& px : pixels) m += std::pow(px.x - mx, p) * std::pow(px.y - my, q);
        return m / std::pow(N, (p + q) / 2.0 + 1);
    };
    const double n20 = eta(2, 0), n02 = eta(0, 2), n11 = eta(1, 1), n30 = eta(3, 0), n03 = eta(0, 3), n21 = eta(2, 1),
                 n12 = eta(1, 2);
    // These four combinations of third-order moments recur in the formulas for the third to
    // seventh invariant below.
    const double a = n30 + n12, b = n21 + n03, p = n30 - 3 * n12, q = 3 * n21 - n03;
    const double phi[7] = {n20 + n02,
                           4 * n11 * n11 + (n20 - n02) * (n20 - n02),
                           q * q + p * p,
                           a * a + b * b,
                           b * q * (3 * a * a - b * b) + a * p * (a * a - 3 * b * b),
                           4 * n11 * a * b + (a * a - b * b) * (n20 - n02),
                           a * q * (a * a - 3 * b * b) - b * p * (3 * a * a - b * b)};
    const BlobAnalyseTab tab = Analyse(image, {BA_Hu1, BA_Hu2, BA_Hu3, BA_Hu4, BA_Hu5, BA_Hu6, BA_Hu7}, 1);
    ASSERT_EQ(tab.size(), 1u);
    const double hu[7] = {tab[0].hu1, tab[0].hu2, tab[0].hu3, tab[0].hu4, tab[0].hu5, tab[0].hu6, tab[0].hu7};
    for (int k = 0; k < 7; ++k) {
        // The sign of the invariant is kept by multiplying it with the logarithm: 0.001 becomes -3
        // and -0.001 becomes 3. A value of 0 would give an infinite result here, so the blob must
        // not have a vanishing invariant.
        const double expected = (phi[k] > 0 ? 1 : -1) * std::log10(std::fabs(phi[k]));
        EXPECT_NEAR(hu[k], expected, 1e-9) << "Hu" << k + 1;
    }
}

// Areas, boxes and extreme points of sparse blobs (long background runs between them) against
// a scan of every pixel.
TYPED_TEST(BlobAnalysisTest, SparseBlobsMatchAPixelByPixelScan) {
    using T = typename TypeParam::PixelType;
    std::mt19937 gen(5);
    // Two widths lie just on either side of 32, and the third gives much longer background runs.
    for (const std::int32_t width : {31, 33, 200}) {
        TypeParam image(12, width);
        const int nrBlobs = 5;
        // Fifteen pixels are drawn, three for each label, but a later one can land on an earlier
        // one. A label may thus have fewer pixels or vanish altogether.
        for (int k = 1; k <= nrBlobs * 3; ++k) {
            const std::int32_t x = static_cast<std::int32_t>(gen() % width), y = static_cast<std::int32_t>(gen() % 12);
            image.PixelAt(x, y) = static_cast<T>(1 + k % nrBlobs);
        }
        image.SetConnected(Connected::EightConnected);
        // One record per possible label, at index label - 1. The scan relies on a fresh record
        // having area 0 and box limits that the first pixel replaces.
        std::vector<BlobAnalyseResult> want;
        for (int label = 1; label <= nrBlobs; ++label) want.emplace_back(label);
        for (std::int32_t y = 0; y < 12; ++y)
            for (std::int32_t x = 0; x < width; ++x) {
                const int v = static_cast<int>(image.PixelAt(x, y));
                if (v == 0) continue;
                BlobAnalyseResult& r = want[static_cast<std::size_t>(v - 1)];
                ++r.area;
                // This must come before r.top is lowered: it compares the pixel with the top row
                // known so far, and after the update a new, higher row would no longer be
                // recognised.
                if (y < r.top || (y == r.top && x < r.topMostLeft)) r.topMostLeft = x;
                r.top = std::min(r.top, y);
                r.left = std::min(r.left, x);
                r.right = std::max(r.right, x);
                r.bottom = std::max(r.bottom, y);
            }
        const BlobAnalyseTab tab = Analyse(image, {BA_Area, BA_TopLeft, BA_TopMostLeft, BA_BottomRight}, nrBlobs);
        std::size_t k = 0;
        for (const BlobAnalyseResult& r : want) {
            // Labels without pixels get no record in the table, so k advances only for those
            // present and runs behind the label number.
            if (r.area == 0) continue;
            ASSERT_LT(k, tab.size());
            SCOPED_TRACE("label " + std::to_string(r.label) + " width " + std::to_string(width));
            EXPECT_EQ(tab[k].label, r.label);
            EXPECT_EQ(tab[k].area, r.area);
            EXPECT_EQ(tab[k].left, r.left);
            EXPECT_EQ(tab[k].right, r.right);
            EXPECT_EQ(tab[k].top, r.top);
            EXPECT_EQ(tab[k].bottom, r.bottom);
            EXPECT_EQ(tab[k].topMostLeft, r.topMostLeft);
            ++k;
        }
        // The loop checks that no expected record is missing; this checks that there are none
        // beyond them.
        EXPECT_EQ(k, tab.size());
    }
}

// Labels far apart (a few pixels of large values) are analysed through their dense numbering:
// every record equals the dense one but for its label, also for values that are no label of
// the analysis (above nrBlobs, below 1).
TEST(BlobAnalysisSparseLabels, GiveTheRecordsOfTheirDenseNumbering) {
    std::mt19937 random(76);
    Int32Image dense(600, 700), gray(600, 700);
    for (int k = 0; k < 120; ++k) {
        const int x0 = static_cast<int>(random() % 700), y0 = static_cast<int>(random() % 600);
        const int w = 1 + static_cast<int>(random() % 40), h = 1 + static_cast<int>(random() % 30);
        const std::int32_t value = (k % 4 == 3) ? 0 : 1;
        for (int y = y0; y < std::min(600, y0 + h); ++y)
            for (int x = x0; x < std::min(700, x0 + w); ++x) dense.PixelAt(x, y) = value;
    }
    // A grey image independent of the labels is needed: if the labels served as grey values, the
    // averages, weighted centres and bending would differ between the dense and the sparse run.
    for (std::int64_t i = 0; i < gray.NrPixels(); ++i) gray.GetFirstPixelPtr()[i] = static_cast<std::int32_t>(i % 251);
    const std::int32_t n = LabelBlobs(dense, Connected::EightConnected);
    ASSERT_GT(n, 40);  // so that the sparse labels reach past 37000, where the compaction begins
    dense.PixelAt(5, 5) = n + 3;  // no label of the analysis
    dense.PixelAt(6, 5) = -4;
    // Slightly above the largest sparse label, 1000 * n + 7, so that all of them lie within the
    // range of the analysis.
    const std::int32_t sparseBlobs = 1000 * n + 100;
    // The copy also carries the connectivity mark that LabelBlobs set, so the sparse image counts
    // as labelled although its values are rewritten.
    Int32Image sparse(dense);
    for (std::int64_t i = 0; i < sparse.NrPixels(); ++i) {
        std::int32_t& v = sparse.GetFirstPixelPtr()[i];
        // Label 3 becomes 3007. The mapping keeps the order of the labels, so the records of both
        // runs correspond position by position. Background and the value -4 stay as they are, and
        // the value above n moves above sparseBlobs, so it remains outside the analysis.
        if (v >= 1 && v <= n) v = 1000 * v + 7;
        else if (v > n) v = sparseBlobs + 3;
    }
    const BlobAnalyseSet set{BA_Area, BA_Perimeter, BA_FormFactor, BA_Top, BA_Left, BA_Hu2, BA_MaxCord,
                             BA_PolygonVertices, BA_InCircleC1, BA_MinCordC2, BA_NrOfHoles, BA_AreaHoles,
                             BA_PerimeterHoles, BA_AveragePixel, BA_WeightedCoG, BA_BottomMostLeft,
                             BA_BendingEnergy, BA_Curvature};
    for (const SortOrder order : {NoSort, SortUp}) {
        BlobAnalyseTab want, got;
        GrayScaleBlobAnalysis(dense, gray, set, n, want, order, BA_Area, 0, DefaultBlobAnalyseModifier);
        GrayScaleBlobAnalysis(sparse, gray, set, sparseBlobs, got, order, BA_Area, 0, DefaultBlobAnalyseModifier);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].label, 1000 * want[k].label + 7);
            // Once the label itself has been checked it is replaced by the dense one, so that the
            // table comparison below sees only differences in the other fields.
            got[k].label = want[k].label;
        }
        EXPECT_TRUE(BlobAnalyseTabEqual(want, got, 0.0)) << order;
    }
}
