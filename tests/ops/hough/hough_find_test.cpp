/*
 * Runs the searches that go from an image straight to its strongest circles or lines, and compares
 * their answers with scenes of known geometry. Each search first runs a Hough transform and then
 * looks for peaks in its votes, so the bracketed name in an error text shows which of the two
 * stages refused. The plain searches take pixels equal to one as voters, the fast ones take edge
 * pixels with their gradient direction. The last two tests use the transform's whole table,
 * searched by HTBestCircle or HTBestCircles, as the reference for the searches that work step by
 * step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "core/image_classes.h"
#include "ops/hough/hough_find.h"
#include "tests/ops/hough/hough_test_support.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

namespace {
template <class Img>
class HoughFindTest : public ::testing::Test {};
TYPED_TEST_SUITE(HoughFindTest, korv_test::HoughOrdClasses);

template <class Img>
class FastHoughFindTest : public ::testing::Test {};
// ByteImage is left out here because the fast transforms refuse it; FastHoughFindByteTest covers
// that refusal.
TYPED_TEST_SUITE(FastHoughFindTest, korv_test::HoughSignedClasses);

using korv_test::kPi;
}  // namespace

// Voting is symmetric: a cell on the circle of radius 10 around the centre draws a circle that
// passes through that centre. The 56 cells therefore give the centre exactly 56 hits.
TYPED_TEST(HoughFindTest, FindsADigitalCircleWithOneHitPerCell) {
    TypeParam src(50, 60);
    korv_test::SetPixels(src, korv_test::DigitalCircle(27, 21, 10));
    const HTCircleResult best = FindBestCircle(src, 10, 10, 1);
    EXPECT_EQ(best.centre, (Coord2D{27, 21}));  // the votes around the centre are symmetric
    EXPECT_EQ(best.radius, 10.0);
    EXPECT_EQ(best.hits, 56);
    // Two circles in one image, searched over a range of radii.
    korv_test::SetPixels(src, korv_test::DigitalCircle(46, 35, 7));
    // The smaller circle has exactly 40 cells, so a minimum of 40 hits still lets it in. Up to
    // five circles are allowed, but only the two drawn ones may come back, strongest first.
    const auto both = FindBestCircles(src, 5, 12, 1, 5, 8, 40);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].radius, 10.0);
    EXPECT_EQ(both[0].centre, (Coord2D{27, 21}));
    EXPECT_EQ(both[1].radius, 7.0);
    EXPECT_EQ(both[1].hits, 40);
    EXPECT_EQ(both[1].centre, (Coord2D{46, 35}));
}

// The lines cross at (30, 12), and that one pixel votes for both, so the hits stay at the full
// lengths of 50 and 40. With minR 0 each line has one peak: at phi -pi/2 the horizontal line would
// have r -12, which is out of range.
TYPED_TEST(HoughFindTest, FindsTwoLinesAtTheirParameters) {
    TypeParam src(50, 50);
    for (int x = 0; x < 50; ++x) src.PixelAt(x, 12) = 1;  // phi pi/2, r 12
    for (int y = 5; y < 45; ++y) src.PixelAt(30, y) = 1;  // phi 0, r 30
    HLParams p{0, 80, 1, -kPi / 2, kPi, kPi / 90};
    const HTLineResult best = FindBestLine(src, p);
    EXPECT_EQ(best.hits, 50);
    EXPECT_NEAR(best.r, 12, 0.1);
    EXPECT_NEAR(best.phi, kPi / 2, 1e-3);  // neighbouring angles pull the refined peak a little
    const auto lines = FindBestLines(src, p, 2, 5, 0.2, 20);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].hits, 40);
    EXPECT_NEAR(lines[1].r, 30, 0.1);
    EXPECT_NEAR(lines[1].phi, 0, 1e-3);
}

// Without votes the single searches still return a result, recognisable by 0 hits, while the list
// searches return an empty list.
TYPED_TEST(HoughFindTest, NoVoterGivesTheFailureValues) {
    TypeParam src(20, 20);
    const HTCircleResult circle = FindBestCircle(src, 2, 6, 1);
    EXPECT_EQ(circle.centre, (Coord2D{-1, -1}));
    EXPECT_EQ(circle.hits, 0);
    EXPECT_TRUE(FindBestCircles(src, 2, 6, 1, 3, 2, 1).empty());
    HLParams p{0, 30, 1, 0, 1, 0.1};
    const HTLineResult line = FindBestLine(src, p);
    EXPECT_EQ(line.hits, 0);
    EXPECT_EQ(line.r, 0.0);
    EXPECT_TRUE(FindBestLines(src, p, 3, 1, 0.1, 1).empty());
}

TYPED_TEST(HoughFindTest, TheTransformChecksFirstAndTheStepAdjustmentReachesTheCaller) {
    TypeParam src(20, 20);
    EXPECT_EQ(ErrorOf([&] { FindBestCircle(src, 2, 6, 0); }), "[HoughCircleT] InvalidOperand deltaR");
    // The radii are valid here, so the transform accepts them and the complaint about 0 circles
    // comes from the search.
    EXPECT_EQ(ErrorOf([&] { FindBestCircles(src, 2, 6, 1, 0, 1, 1); }), "[HTBestCircle] InvalidOperand nrCircles");
    // An angle range of one value makes the transform set deltaPhi to 1. The caller's own p must
    // show the new step, because it is needed to read angles from the accumulator.
    HLParams p{0, 30, 1, 0.5, 0.5, 0.1};
    src.PixelAt(3, 3) = 1;
    FindBestLines(src, p, 1, 1, 0.1, 1);
    EXPECT_EQ(p.deltaPhi, 1.0);
    TypeParam empty;
    EXPECT_EQ(ErrorOf([&] { FindBestLine(empty, p); }), "[HoughLineT] image is not initialised");
}

// The other arguments are valid, edge included, because a bad one would be reported before the
// pixel type and hide the message under test.
TEST(FastHoughFindByteTest, IsRefusedByTheFastTransforms) {
    ByteImage src(10, 10);
    HLParams p{0, 10, 1, 0, 1, 0.1};
    const unsigned char edge = 10;
    const std::string circle = "[FastHoughCircleT] operator is not supported for ByteImages";
    const std::string line = "[FastHoughLineT] operator is not supported for ByteImages";
    EXPECT_EQ(ErrorOf([&] { FindFastBestCircle(src, CircleBrightness::DarkCircle, edge, 2, 4, 1); }), circle);
    EXPECT_EQ(ErrorOf([&] { FindFastBestCircles(src, CircleBrightness::DarkCircle, edge, 2, 4, 1, 1, 1, 1); }), circle);
    EXPECT_EQ(ErrorOf([&] { FindFastBestLine(src, p, edge); }), line);
    EXPECT_EQ(ErrorOf([&] { FindFastBestLines(src, p, edge, 1, 1, 1, 1); }), line);
}

TYPED_TEST(FastHoughFindTest, FindsADarkDiscAndAStep) {
    using T = typename TypeParam::PixelType;
    const auto disc = korv_test::DiscImage<TypeParam>(64, 64, 33, 30, 12, 2, 7);
    // The steps are radii 10, 11, 12 and 13, as maxR itself is left out. The centre gets a
    // tolerance of one pixel since gradient angles on a small disc are coarse.
    const HTCircleResult c = FindFastBestCircle(disc, CircleBrightness::DarkCircle, T(20), 10, 14, 1);
    EXPECT_NEAR(c.centre.x, 33, 1.0);
    EXPECT_NEAR(c.centre.y, 30, 1.0);
    EXPECT_EQ(c.radius, 12.0);
    // Votes cast away from the disc land on a ring of radius about 24, too spread out to beat the
    // peak at the centre.
    const auto found = FindFastBestCircles(disc, CircleBrightness::DarkOrBrightCircle, T(20), 12, 12, 1, 1, 5, 3);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(found[0].centre.x, 33, 1.0);

    TypeParam step(30, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) step.PixelAt(x, y) = T(y >= 18 ? 5 : 0);  // brighter below row 18
    // The gradient points down, so phi is pi/2 and r equals the row. That angle is step 36 from
    // -pi/2, hence the tight tolerance on phi.
    HLParams p{0, 40, 1, -kPi / 2, kPi, kPi / 36};
    const HTLineResult line = FindFastBestLine(step, p, T(20));
    EXPECT_NEAR(line.phi, kPi / 2, 1e-9);
    EXPECT_NEAR(line.r, 17.5, 0.01);  // rows 17 and 18 vote equally
    // The equal votes at r 17 and r 18 belong to one edge and must not be reported as two lines.
    EXPECT_EQ(FindFastBestLines(step, p, T(20), 3, 3, 0.1, 1).size(), 1u);
}

namespace {
// Order counts as well as content, and the values are compared exactly: both ways of searching
// must settle ties between equal peaks alike.
bool SameCircles(const std::vector<HTCircleResult>& a, const std::vector<HTCircleResult>& b) {
    // Must come first, since the loop indexes b by the size of a.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i].centre == b[i].centre) || a[i].radius != b[i].radius || a[i].hits != b[i].hits) return false;
    return true;
}
}  // namespace

// The list searches take the votes one radius step at a time: their answers are those of the
// transform's whole table searched, on scenes with many tied peaks, and the search's own checks
// still come after the transform's.
TYPED_TEST(HoughFindTest, CirclesStepByStepAreTheTableSearched) {
    using T = typename TypeParam::PixelType;
    const auto src = korv_test::ScatteredOnes<TypeParam>(60, 70, 5, 6);
    // The three settings ask for a medium list, a very long one that accepts single hits and close
    // neighbours, and a short one of strong, widely spaced circles.
    for (const auto& [nrCircles, minDistance, minHits] : {std::tuple{50, 3, 3}, {400, 1, 1}, {5, 20, 6}}) {
        CircleAccumulatorTab<T> table;
        // The steps 2, 3.5, 5, 6.5 and 8 are drawn as radii 2, 4, 5, 7 and 8. The table holds
        // accumulators without their radii, so the search below needs the same range and step.
        HoughCircleT(src, 2, 9, 1.5, table);
        EXPECT_TRUE(SameCircles(FindBestCircles(src, 2, 9, 1.5, nrCircles, minDistance, minHits),
                                HTBestCircles(table, 2, 9, 1.5, nrCircles, minDistance, minHits)))
            << nrCircles << " " << minDistance << " " << minHits;
    }
    // Steps of one radius, and steps past the image's diagonal (92 pixels), which land no vote.
    for (const auto& [minR, maxR, deltaR] : {std::tuple{2.0, 9.0, 1.5}, {0.0, 40.0, 3.0}, {60.0, 90.0, 10.0},
                                             {0.0, 30.0, 0.3}, {80.0, 300.0, 0.7}, {200.0, 300.0, 1.0}}) {
        // With a step of 0.3 from 0, the steps 0.6, 0.9 and 1.2 all draw radius 1 and give equal
        // accumulators, so the radius reported depends on which tied step wins. From 200 on no
        // vote lands, which compares the failure values.
        CircleAccumulatorTab<T> table;
        HoughCircleT(src, minR, maxR, deltaR, table);
        // The braces wrap each single result in a one-element list for SameCircles.
        EXPECT_TRUE(SameCircles({FindBestCircle(src, minR, maxR, deltaR)}, {HTBestCircle(table, minR, maxR, deltaR)}))
            << minR << " " << maxR << " " << deltaR;
    }
    // Both maxR and the number of circles are wrong; the transform's complaint has to win.
    EXPECT_EQ(ErrorOf([&] { FindBestCircles(src, 9, 2, 1.0, 0, 1, 1); }), "[HoughCircleT] InvalidOperand maxR");
    EXPECT_EQ(ErrorOf([&] { FindBestCircles(src, 2, 9, 1.0, 1, 1, 0); }), "[HTBestCircle] InvalidOperand minHits");
}

TYPED_TEST(FastHoughFindTest, CirclesStepByStepAreTheTableSearched) {
    using T = typename TypeParam::PixelType;
    // The dark disc and the thin bright circle do not touch: their centres are about 23 pixels
    // apart and their radii add up to 20. Together they give edges of both polarities, so each
    // brightness setting has votes to search.
    auto src = korv_test::DiscImage<TypeParam>(64, 72, 30, 28, 11, 2, 7);
    korv_test::SetPixels(src, korv_test::DigitalCircle(50, 40, 9), 9);
    for (const CircleBrightness brightness :
         {CircleBrightness::DarkCircle, CircleBrightness::BrightCircle, CircleBrightness::DarkOrBrightCircle}) {
        CircleAccumulatorTab<T> table;
        FastHoughCircleT(src, brightness, T(3), 4, 16, 0.7, table);
        EXPECT_TRUE(SameCircles(FindFastBestCircles(src, brightness, T(3), 4, 16, 0.7, 30, 2, 2),
                                HTBestCircles(table, 4, 16, 0.7, 30, 2, 2)))
            << static_cast<int>(brightness);
        EXPECT_TRUE(SameCircles({FindFastBestCircle(src, brightness, T(3), 4, 16, 0.7)}, {HTBestCircle(table, 4, 16, 0.7)}))
            << static_cast<int>(brightness);
    }
    // An edgeMin of 0 and a count of 0 circles are both refused, and the transform's check comes
    // first.
    EXPECT_EQ(ErrorOf([&] { FindFastBestCircles(src, CircleBrightness::DarkCircle, T(0), 4, 16, 1.0, 0, 1, 1); }),
              "[FastHoughCircleT] InvalidOperand edgeMin");
    EXPECT_EQ(ErrorOf([&] { FindFastBestCircles(src, CircleBrightness::DarkCircle, T(3), 4, 16, 1.0, 1, 0, 1); }),
              "[HTBestCircle] InvalidOperand minDistance");
}
