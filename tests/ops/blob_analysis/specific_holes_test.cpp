/*
 * Checks the operations that find or fill the holes of an image whose measured feature lies in a
 * given range. Most tests draw a small image from text rows, run an operation on it in place, then
 * compare the returned count and the changed image with expected rows. Finding leaves just the
 * selected holes, at 1, on background; filling writes 1 into them and keeps the objects. Other
 * tests measure on a second grey image, vary the connectivity, and pin down refusals and the label
 * limit.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ops/blob_analysis/specific_holes.h"
#include "tests/ops/blob_analysis/blob_test_support.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::DrawnLabels;
using korv_test::ErrorOf;

namespace {
template <class Img>
class SpecificHolesTest : public ::testing::Test {};
TYPED_TEST_SUITE(SpecificHolesTest, korv_test::IntImageClasses);

using HoleRows = std::vector<std::string>;

// Turns pixels back into the notation the images are drawn in, so results compare directly with
// the row constants. Only values 0 to 9 come out readable; the drawings expected here need 0, 1
// and 7.
template <class Img>
HoleRows HoleDrawing(const Img& image) {
    HoleRows rows;
    for (int y = 0; y < image.GetHeight(); ++y) {
        std::string row;
        for (int x = 0; x < image.GetWidth(); ++x) {
            const int v = static_cast<int>(image.PixelAt(x, y));
            row += v == 0 ? '.' : static_cast<char>('0' + v);
        }
        rows.push_back(row);
    }
    return rows;
}

// Objects at 7 around three holes, in raster order of their first pixels: A (area 1, centre
// (1,1)), B (area 2, centre (5.5,1)), C (area 9, centre (11,2)), width 1, 2 and 3. The background of columns 3
// and 8 and of the lower left reaches the border: it is the outside.
const HoleRows kThreeHoles = {
    "777.7777.77777",
    "7.7.7..7.7...7",
    "777.7777.7...7",
    ".........7...7",
    ".........77777",
};
// A selected hole is expected at 1 whichever it is, so B and C are drawn with 1 too.
const HoleRows kHoleA = {"..............", ".1............", "..............", "..............", ".............."};
const HoleRows kHoleB = {"..............", ".....11.......", "..............", "..............", ".............."};
const HoleRows kHoleC = {"..............", "..........111.", "..........111.", "..........111.", ".............."};
const HoleRows kNoHole = {"..............", "..............", "..............", "..............", ".............."};

// The drawings laid over each other; a later non-background character wins.
HoleRows Overlaid(std::initializer_list<HoleRows> layers) {
    // The first layer is the base and fixes the size: the list must not be empty, and no later
    // layer may be larger. A '.' in a later layer leaves what lies below.
    HoleRows result = *layers.begin();
    for (const HoleRows& layer : layers)
        for (std::size_t y = 0; y < layer.size(); ++y)
            for (std::size_t x = 0; x < layer[y].size(); ++x)
                if (layer[y][x] != '.') result[y][x] = layer[y][x];
    return result;
}

// One selection and its outcome, shared by the find and fill tests. The field connected goes to
// the call and is separate from the connectivity stored in the image.
struct SpecificHoleCase {
    BlobAnalyse feature;
    double low, high;
    UseXOrY xy;
    Connected connected;
    std::int32_t count;
    HoleRows holes;
};

// In the average row the outside, joined by the frame, is labelled first and takes 1, which leaves
// 2, 3 and 4 for A, B and C; the range 2 to 2 selects A. In the centre rows C has x 11 + 1 = 12,
// while A and B share y 1 + 1 = 2. A range with low above high selects nothing.
const SpecificHoleCase kSpecificHoleCases[] = {
    {BA_Area, 2, 9, UseXOrY::UseX, Connected::EightConnected, 2, Overlaid({kHoleB, kHoleC})},
    {BA_Area, 2, 2, UseXOrY::UseX, Connected::FourConnected, 1, kHoleB},  // bounds included
    {BA_Area, 9, 1, UseXOrY::UseX, Connected::EightConnected, 0, kNoHole},
    {BA_Area, 0, 1e9, UseXOrY::UseX, Connected::EightConnected, 3, Overlaid({kHoleA, kHoleB, kHoleC})},  // never the outside
    {BA_AveragePixel, 2, 2, UseXOrY::UseX, Connected::EightConnected, 1, kHoleA},  // holes read their labels
    // Coordinates are those of the framed image: one more than in the image.
    {BA_CentreOfGravity, 12, 12, UseXOrY::UseX, Connected::EightConnected, 1, kHoleC},
    {BA_CentreOfGravity, 2, 2, UseXOrY::UseY, Connected::NotConnected, 2, Overlaid({kHoleA, kHoleB})},
    {BA_Width, 2, 2, UseXOrY::UseX, Connected::EightConnected, 1, kHoleB},
};

TYPED_TEST(SpecificHolesTest, FindKeepsTheSelectedHoles) {
    for (const SpecificHoleCase& c : kSpecificHoleCases) {
        auto image = DrawnLabels<TypeParam>(kThreeHoles, Connected::FourConnected);
        EXPECT_EQ(FindSpecificHoles(image, c.connected, c.feature, c.low, c.high, c.xy, DefaultBlobAnalyseModifier),
                  c.count)
            << c.feature << " " << c.low;
        EXPECT_EQ(HoleDrawing(image), c.holes) << c.feature << " " << c.low;
        // The image's own connectivity must survive the call, even where the case passes another
        // one.
        EXPECT_EQ(image.GetConnected(), Connected::FourConnected);
    }
}

TYPED_TEST(SpecificHolesTest, FillSetsTheSelectedHolesAndKeepsTheRest) {
    for (const SpecificHoleCase& c : kSpecificHoleCases) {
        auto image = DrawnLabels<TypeParam>(kThreeHoles, Connected::NotConnected);
        EXPECT_EQ(FillSpecificHoles(image, c.connected, c.feature, c.low, c.high, c.xy, DefaultBlobAnalyseModifier),
                  c.count)
            << c.feature << " " << c.low;
        // Laying the expected holes over the source states the whole result: objects stay 7, and
        // holes not selected stay 0.
        EXPECT_EQ(HoleDrawing(image), Overlaid({kThreeHoles, c.holes})) << c.feature << " " << c.low;
        EXPECT_EQ(image.GetConnected(), Connected::NotConnected);
    }
}

TYPED_TEST(SpecificHolesTest, GreyFormsMeasureTheGreyImage) {
    // The grey values are constant under each hole, 5 for A, 6 for B and 7 for C, and 0 elsewhere.
    const auto gray = DrawnLabels<TypeParam>({"..............", ".5...66...777.", "..........777.", "..........777.",
                                              ".............."});
    auto found = DrawnLabels<TypeParam>(kThreeHoles);
    EXPECT_EQ(FindSpecificGrayScaleHoles(found, gray, Connected::EightConnected, BA_AveragePixel, 6, 7,
                                         UseXOrY::UseX, DefaultBlobAnalyseModifier),
              2);
    EXPECT_EQ(HoleDrawing(found), Overlaid({kHoleB, kHoleC}));
    auto filled = DrawnLabels<TypeParam>(kThreeHoles);
    // Only A has a maximum up to 5. The outside, at 0, is in the range too but is not counted.
    EXPECT_EQ(FillSpecificGrayScaleHoles(filled, gray, Connected::EightConnected, BA_MaxPixel, 0, 5, UseXOrY::UseX,
                                         DefaultBlobAnalyseModifier),
              1);
    EXPECT_EQ(HoleDrawing(filled), Overlaid({kThreeHoles, kHoleA}));
    // The image as its own grey image reads the hole labels, as the plain forms do.
    auto own = DrawnLabels<TypeParam>(kThreeHoles);
    // The labels of B and C are 3 and 4; the holes' drawn value, 0, would match nothing.
    EXPECT_EQ(FindSpecificGrayScaleHoles(own, own, Connected::EightConnected, BA_AveragePixel, 3, 4, UseXOrY::UseX,
                                         DefaultBlobAnalyseModifier),
              2);
    EXPECT_EQ(HoleDrawing(own), Overlaid({kHoleB, kHoleC}));
}

TYPED_TEST(SpecificHolesTest, ConnectivitySplitsTheBackground) {
    // The centre meets the outside only at its corners.
    const HoleRows diamond = {".1.", "1.1", ".1."};
    // With FourConnected the centre is a hole of area 1, and NotConnected gives the same. With
    // EightConnected it joins the corner pixels, hence the outside, and no hole is left.
    for (const auto& [connected, count] : {std::pair{Connected::FourConnected, 1}, std::pair{Connected::NotConnected, 1},
                                           std::pair{Connected::EightConnected, 0}}) {
        auto image = DrawnLabels<TypeParam>(diamond);
        EXPECT_EQ(FindSpecificHoles(image, connected, BA_Area, 1, 1, UseXOrY::UseX, DefaultBlobAnalyseModifier), count);
        EXPECT_EQ(HoleDrawing(image), count ? (HoleRows{"...", ".1.", "..."}) : (HoleRows{"...", "...", "..."}));
    }
}

TYPED_TEST(SpecificHolesTest, RefusalsLeaveTheImageAsItWas) {
    using Img = TypeParam;
    const auto& mod = DefaultBlobAnalyseModifier;
    Img none;
    // BA_NrOfHoles is itself refused, so this text also shows that the image is checked before the
    // feature.
    EXPECT_EQ(ErrorOf([&] { FindSpecificHoles(none, Connected::EightConnected, BA_NrOfHoles, 0, 1, UseXOrY::UseX, mod); }),
              "[FindSpecificGrayScaleHoles] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { FillSpecificHoles(none, Connected::EightConnected, BA_Area, 0, 1, UseXOrY::UseX, mod); }),
              "[FillSpecificGrayScaleHoles] image is not initialised");

    const std::string holesText = "BlobAnalyse BA_NrOfHoles and BA_AreaHoles can not be used";
    const std::string polygonText = "does NOT support BA_PolygonVertices tool";
    auto image = DrawnLabels<Img>(kThreeHoles);
    for (const auto& [feature, text] : {std::pair{BA_NrOfHoles, holesText}, std::pair{BA_AreaHoles, holesText},
                                        std::pair{BA_PolygonVertices, polygonText}}) {
        EXPECT_EQ(ErrorOf([&] { FindSpecificHoles(image, Connected::EightConnected, feature, 0, 99, UseXOrY::UseX, mod); }),
                  "[FindSpecificGrayScaleHoles] " + text);
        EXPECT_EQ(ErrorOf([&] { FillSpecificHoles(image, Connected::EightConnected, feature, 0, 99, UseXOrY::UseX, mod); }),
                  "[FillSpecificGrayScaleHoles] " + text);
    }
    const Img smaller(2, 2), empty;
    EXPECT_EQ(ErrorOf([&] {
                  FindSpecificGrayScaleHoles(image, smaller, Connected::EightConnected, BA_Area, 0, 99, UseXOrY::UseX, mod);
              }),
              "[GrayScaleBlobAnalysis] grayImage and labelledImage should have same height end width");
    EXPECT_EQ(ErrorOf([&] {
                  FillSpecificGrayScaleHoles(image, empty, Connected::EightConnected, BA_Area, 0, 99, UseXOrY::UseX, mod);
              }),
              "[AddBorder] src is not initialised");
    // The same image went into each refused call since it was drawn, so this one comparison covers
    // them: a call that wrote before throwing would show here.
    EXPECT_EQ(HoleDrawing(image), kThreeHoles);
}

TEST(SpecificHoles, HolesAreBoundedByTheLabelsOfTheType) {
    const korv_test::ParallelMode serial(false);
    // Int8 labels end at 127 and the outside needs one of them. With 126 holes that makes 127
    // labels, which fit; 127 holes would need a label 128.
    for (const int holes : {126, 127}) {
        Int8Image image(3, 2 * holes + 1);
        for (std::int64_t i = 0; i < image.NrPixels(); ++i) image.GetFirstPixelPtr()[i] = 1;
        // Holes sit at columns 1, 3, 5 and so on of the middle row, an object pixel between
        // neighbours, so none merge.
        for (int i = 0; i < holes; ++i) image.PixelAt(2 * i + 1, 1) = 0;
        const Int8Image before(image);
        if (holes == 126) {
            EXPECT_EQ(FillSpecificHoles(image, Connected::FourConnected, BA_Area, 1, 1, UseXOrY::UseX,
                                        DefaultBlobAnalyseModifier),
                      126);
        } else {
            EXPECT_EQ(ErrorOf([&] {
                          FindSpecificHoles(image, Connected::FourConnected, BA_Area, 1, 1, UseXOrY::UseX,
                                            DefaultBlobAnalyseModifier);
                      }),
                      "[LabelBlobs4] too many candidate components, advice: use Int16 or Int32Image");
            EXPECT_TRUE(image == before);
        }
    }
}

}  // namespace
