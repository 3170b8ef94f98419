/*
 * Checks the search for circles in a table of accumulators, one image per radius step, where step
 * i stands for radius minR + i x deltaR. HTBestCircle picks one peak and refines its centre by the
 * centre of gravity of the 3 x 3 neighbourhood; HTBestCircles returns a list, best first, with
 * centres kept apart. The tables are filled by hand with a few peaks, so the expected centres,
 * radii and hits can be worked out. An accepted table holds (maxR - minR) / deltaR steps, or one
 * if both radii are equal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/image_classes.h"
#include "ops/hough/best_circles.h"
#include "tests/ops/hough/hough_test_support.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

namespace {
template <class Img>
class BestCircleTest : public ::testing::Test {};
TYPED_TEST_SUITE(BestCircleTest, korv_test::HoughOrdClasses);

// n empty accumulators of 9 x 9.
template <class T>
CircleAccumulatorTab<T> EmptyTable(int n) {
    return CircleAccumulatorTab<T>(static_cast<std::size_t>(n), NumImage<T>(9, 9));
}
}  // namespace

TYPED_TEST(BestCircleTest, CentreOfGravityWeighsTheNeighbourhood) {
    using T = typename TypeParam::PixelType;
    TypeParam img(5, 5);
    img.PixelAt(2, 2) = T(4);
    img.PixelAt(3, 2) = T(2);
    img.PixelAt(1, 2) = T(2);  // equal sides: x stays
    img.PixelAt(2, 3) = T(2);  // below: y moves down by 2 / 10
    const Coord2D c = CentreOfGravity3x3(img, {2, 2});
    EXPECT_DOUBLE_EQ(c.x, 2.0);
    EXPECT_DOUBLE_EQ(c.y, 2.2);
    EXPECT_EQ(CentreOfGravity3x3(img, {0, 2}), (Coord2D{0, 2}));  // border: unrefined
    EXPECT_EQ(CentreOfGravity3x3(img, {2, 4}), (Coord2D{2, 4}));
}

TYPED_TEST(BestCircleTest, NothingAboveZeroIsTheFailureValue) {
    using T = typename TypeParam::PixelType;
    auto tab = EmptyTable<T>(1);
    // A negative count must not be taken for a peak. Unsigned types are left out because T(-3)
    // would wrap to a large positive value.
    if constexpr (std::is_signed_v<T>) tab[0].PixelAt(4, 4) = T(-3);
    const HTCircleResult r = HTBestCircle(tab, 5, 5, 1);
    EXPECT_EQ(r.centre, (Coord2D{-1, -1}));
    EXPECT_EQ(r.radius, 0.0);
    EXPECT_EQ(r.hits, 0);
    EXPECT_TRUE(HTBestCircles(tab, 5, 5, 1, 3, 1, 1).empty());
}

// The maximum reached in steps 2 and 6: the middle step 4 is reported at its own first maximum.
TYPED_TEST(BestCircleTest, TiedStepsGiveTheMiddleStep) {
    using T = typename TypeParam::PixelType;
    auto tab = EmptyTable<T>(10);
    tab[2].PixelAt(3, 3) = T(9);
    tab[6].PixelAt(5, 5) = T(9);
    tab[4].PixelAt(7, 1) = T(4);
    tab[4].PixelAt(2, 6) = T(4);
    tab[4].PixelAt(1, 7) = T(4);
    const HTCircleResult r = HTBestCircle(tab, 10, 20, 1);
    EXPECT_EQ(r.radius, 14.0);
    // The hits are the tied maximum 9, although step 4 itself reaches just 4; its radius is 10 + 4
    // x 1.
    EXPECT_EQ(r.hits, 9);
    EXPECT_EQ(r.centre, (Coord2D{7, 1}));  // the first in storage order; refined: 7 + 0, 1 + 0
    // One step alone: its first maximum, refined.
    auto one = EmptyTable<T>(1);
    one[0].PixelAt(4, 4) = T(6);
    one[0].PixelAt(5, 4) = T(6);
    const HTCircleResult single = HTBestCircle(one, 3, 3, 1);
    // The first of the two equal pixels, (4, 4), is chosen, and its neighbour pulls x by 6 / 12.
    EXPECT_EQ(single.centre, (Coord2D{4.5, 4}));
    EXPECT_EQ(single.radius, 3.0);
}

TYPED_TEST(BestCircleTest, ChecksComeInTheirOrder) {
    using T = typename TypeParam::PixelType;
    auto good = EmptyTable<T>(10);
    auto withEmpty = EmptyTable<T>(10);
    // Placed last, so the check has to look through the whole table to find it.
    withEmpty[9] = NumImage<T>();
    auto eleven = EmptyTable<T>(11);
    // The first case breaks both the table and minR, which shows that the images are checked
    // before the radii.
    const struct { const CircleAccumulatorTab<T>* tab; double minR, maxR, deltaR; int nr, dist, hits; std::string error; } cases[] = {
        {&withEmpty, -1, 20, 1, 1, 1, 1, "image in srcTab is not initialised"},
        {&good, -1, 20, 1, 1, 1, 1, "InvalidOperand minR"},
        {&good, 21, 20, 1, 1, 1, 1, "InvalidOperand maxR"},
        {&good, 10, 20, 0, 1, 1, 1, "InvalidOperand deltaR"},
        {&eleven, 10, 20, 1, 1, 1, 1, "size srcTab not compatible with radius range"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorOf([&] { HTBestCircle(*c.tab, c.minR, c.maxR, c.deltaR); }), "[HTBestCircle] " + c.error);
        EXPECT_EQ(ErrorOf([&] { HTBestCircles(*c.tab, c.minR, c.maxR, c.deltaR, 1, 1, 1); }), "[HTBestCircle] " + c.error);
    }
    // The table of eleven also has the wrong size for this range, so these errors show that the
    // list arguments are checked before the table size, in the order nrCircles, minDistance,
    // minHits.
    const struct { int nr, dist, hits; std::string error; } listCases[] = {
        {0, 0, 0, "InvalidOperand nrCircles"},
        {1, 0, 0, "InvalidOperand minDistance"},
        {1, 1, 0, "InvalidOperand minHits"},
    };
    for (const auto& c : listCases)
        EXPECT_EQ(ErrorOf([&] { HTBestCircles(eleven, 10, 20, 1, c.nr, c.dist, c.hits); }), "[HTBestCircle] " + c.error);
}

TYPED_TEST(BestCircleTest, ListKeepsPeaksApartAndBestFirst) {
    using T = typename TypeParam::PixelType;
    auto tab = EmptyTable<T>(2);
    tab[0].PixelAt(2, 2) = T(5);
    tab[0].PixelAt(6, 2) = T(5);   // exactly 4 from (2, 2)
    tab[1].PixelAt(2, 2) = T(5);   // same place, larger step: loses the tie
    tab[1].PixelAt(4, 7) = T(7);
    tab[0].PixelAt(0, 4) = T(50);  // on the border: never a candidate
    // The 7 leads. Among the equal 5s the lower step goes first, then storage order; (2, 2) of
    // step 1 is at distance 0 from a centre already taken and is dropped, although its radius
    // differs.
    const auto far = HTBestCircles(tab, 3, 5, 1, 10, 4, 1);
    ASSERT_EQ(far.size(), 3u);
    EXPECT_EQ(far[0].hits, 7);
    EXPECT_EQ(far[0].radius, 4.0);
    EXPECT_EQ(far[1].centre, (Coord2D{2, 2}));
    EXPECT_EQ(far[1].radius, 3.0);
    EXPECT_EQ(far[2].centre, (Coord2D{6, 2}));
    EXPECT_EQ(HTBestCircles(tab, 3, 5, 1, 10, 5, 1).size(), 2u);  // (6, 2) now too near (2, 2)
    EXPECT_EQ(HTBestCircles(tab, 3, 5, 1, 2, 1, 1).size(), 2u);   // nrCircles caps the list
    EXPECT_EQ(HTBestCircles(tab, 3, 5, 1, 10, 1, 6).size(), 1u);  // minHits

    // A plateau of two equal neighbours survives the local-maximum test whole.
    auto plateau = EmptyTable<T>(1);
    plateau[0].PixelAt(3, 3) = T(8);
    plateau[0].PixelAt(4, 3) = T(8);
    // Both centres of gravity are (3.5, 3), so the distance of 1 that keeps the two is measured
    // between the pixels, not between refined centres.
    EXPECT_EQ(HTBestCircles(plateau, 1, 1, 1, 5, 1, 1).size(), 2u);
    EXPECT_EQ(HTBestCircles(plateau, 1, 1, 1, 5, 2, 1).size(), 1u);
}

TEST(BestCircleRangeTest, MinHitsBeyondThePixelTypeFindsNothing) {
    CircleAccumulatorTab<unsigned char> bytes(1, NumImage<unsigned char>(5, 5));
    bytes[0].PixelAt(2, 2) = 255;
    EXPECT_EQ(HTBestCircles(bytes, 1, 1, 1, 1, 1, 255).size(), 1u);
    // 300 narrowed to unsigned char would be 44 and let the 255 through, so minHits has to be
    // compared without narrowing.
    EXPECT_TRUE(HTBestCircles(bytes, 1, 1, 1, 1, 1, 300).empty());
    CircleAccumulatorTab<char> int8(1, NumImage<char>(5, 5));
    int8[0].PixelAt(2, 2) = 127;
    // Likewise 200 squeezed into a signed 8-bit value is -56, which 127 would exceed.
    EXPECT_TRUE(HTBestCircles(int8, 1, 1, 1, 1, 1, 200).empty());

    // Real counts are truncated: 3.2 and 3.9 both give 3 hits and keep their step order.
    CircleAccumulatorTab<float> reals(2, NumImage<float>(5, 5));
    reals[0].PixelAt(1, 1) = 3.2f;
    reals[1].PixelAt(3, 3) = 3.9f;
    const auto found = HTBestCircles(reals, 1, 3, 1, 5, 1, 3);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].hits, 3);
    EXPECT_EQ(found[0].radius, 1.0);
    EXPECT_EQ(found[1].radius, 2.0);
}
