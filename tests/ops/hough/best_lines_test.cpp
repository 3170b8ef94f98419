#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "core/image_classes.h"
#include "ops/hough/best_lines.h"
#include "tests/ops/hough/hough_test_support.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

namespace {
template <class Img>
class BestLineTest : public ::testing::Test {};
TYPED_TEST_SUITE(BestLineTest, korv_test::HoughOrdClasses);

// 5 rows (phi 0 .. 0.4 in 0.1) by 11 columns (r 0 .. 10).
const HLParams kParams{0, 10, 1, 0, 0.4, 0.1};
}  // namespace

TYPED_TEST(BestLineTest, ChecksAndTheSizeOfTheAccumulator) {
    TypeParam empty, small(4, 11), fits(5, 11);
    EXPECT_EQ(ErrorOf([&] { HTBestLine(empty, kParams); }), "[HTBestLine] image src is not initialised");
    EXPECT_EQ(ErrorOf([&] { HTBestLines(fits, HLParams{0, 10, 1, 0, 0.4, 0}, 1, 1, 1, 1); }),
              "[HTBestLines] InvalidOperand deltaPhi <= 0");
    EXPECT_EQ(ErrorOf([&] { HTBestLine(small, kParams); }), "[HTBestLine] height and/width of src do not match with HLParams");
    EXPECT_EQ(ErrorOf([&] { HTBestLine(fits, kParams); }), korv_test::kNoError);
    TypeParam column(5, 1);
    EXPECT_EQ(ErrorOf([&] { HTBestLine(column, HLParams{3, 3, 7, 0, 0.4, 0.1}); }), korv_test::kNoError);
}

TYPED_TEST(BestLineTest, BestIsTheFirstMaximumRefined) {
    using T = typename TypeParam::PixelType;
    TypeParam acc(5, 11);
    const HTLineResult none = HTBestLine(acc, kParams);
    EXPECT_EQ(none.r, 0.0);
    EXPECT_EQ(none.phi, 0.0);
    EXPECT_EQ(none.hits, 0);
    EXPECT_TRUE(HTBestLines(acc, kParams, 3, 1, 0.1, 1).empty());

    acc.PixelAt(6, 0) = T(9);  // first row: phi exactly minPhi, r unrefined
    acc.PixelAt(3, 2) = T(9);
    acc.PixelAt(4, 2) = T(3);
    const HTLineResult first = HTBestLine(acc, kParams);
    EXPECT_EQ(first.r, 6.0);
    EXPECT_EQ(first.phi, 0.0);
    EXPECT_EQ(first.hits, 9);
    acc.PixelAt(6, 0) = T(0);
    const HTLineResult inner = HTBestLine(acc, kParams);
    EXPECT_DOUBLE_EQ(inner.r, 3.25);  // 3 + 3 / 12
    EXPECT_DOUBLE_EQ(inner.phi, 0.2);
}

TYPED_TEST(BestLineTest, ListSkipsLinesNearInRAndPhi) {
    using T = typename TypeParam::PixelType;
    const HLParams p{0, 20, 1, -1.5, 1.6, 0.1};  // 32 rows, 21 columns
    TypeParam acc(32, 21);
    acc.PixelAt(5, 0) = T(9);    // phi -1.5, border row: found through the extended edge
    acc.PixelAt(6, 31) = T(7);   // phi 1.6: 3.1 apart, within 0.05 of a half turn, r 1 apart
    acc.PixelAt(9, 10) = T(6);   // phi -0.5, r 9
    acc.PixelAt(12, 10) = T(5);  // r exactly 3 from the one before: far enough
    auto lines = HTBestLines(acc, p, 10, 3, 0.05, 1);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].hits, 9);
    EXPECT_DOUBLE_EQ(lines[0].phi, -1.5);
    EXPECT_EQ(lines[1].hits, 6);
    EXPECT_EQ(lines[2].hits, 5);
    EXPECT_EQ(HTBestLines(acc, p, 10, 3, 0.01, 1).size(), 4u);  // 3.1 is no longer near a half turn
    EXPECT_EQ(HTBestLines(acc, p, 0, 3, 0.05, 1).size(), 1u);   // the first is always taken
    EXPECT_EQ(HTBestLines(acc, p, 2, 3, 0.05, 1).size(), 2u);
    // minHits 0 lets every position be a candidate: the nrLines highest values that keep apart.
    EXPECT_EQ(HTBestLines(acc, p, 5, 0.5, 0.01, 0).size(), 5u);
}

TEST(BestLineRangeTest, MinHitsBeyondThePixelTypeFindsNothing) {
    ByteImage acc(5, 11);
    acc.PixelAt(3, 2) = 255;
    EXPECT_EQ(HTBestLines(acc, kParams, 1, 1, 0.1, 255).size(), 1u);
    EXPECT_TRUE(HTBestLines(acc, kParams, 1, 1, 0.1, 300).empty());
}
