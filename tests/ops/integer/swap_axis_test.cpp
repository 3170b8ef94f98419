/*
 * Checks SwapAxis, which treats pixel values as levels and renders the image as seen from one of
 * six sides, with a scale that divides the levels. The typed tests run the same small rows through
 * four integer image classes and compare size and flattened values apart. The level limit needs
 * Int32, since the narrower types cannot hold enough levels to reach it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ops/integer/swap_axis.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::Row;
using korv_test::Values;

namespace {
template <class Img>
class SwapAxisTest : public ::testing::Test {};
using SwapAxisIntClasses = ::testing::Types<ByteImage, Int8Image, Int16Image, Int32Image>;
TYPED_TEST_SUITE(SwapAxisTest, SwapAxisIntClasses);

template <class Img>
Img SwapAxisRow(const std::vector<int>& values) {
    return korv_test::RowCast<Img, int>(values);
}
}  // namespace

TYPED_TEST(SwapAxisTest, ViewsOfOneRow) {
    struct Case {
        std::vector<int> row;
        ViewPoint dir;
        int scale, height, width;
        std::vector<int> expected;
    };
    // With largest value M there are M / scale + 1 levels. Right lists them from 0 up, Left from M
    // down: in {0, 2, 2} level 2 begins at distance 1, level 1 is absent and gets the width 3,
    // level 0 is at distance 0, hence {1, 3, 0}. Back mirrors the row and stores M - v.
    const Case cases[] = {
        {{0, 2, 2}, ViewPoint::Right, 1, 1, 3, {2, 3, 0}},
        {{0, 2, 2}, ViewPoint::Left, 1, 1, 3, {1, 3, 0}},
        {{0, 1, 3}, ViewPoint::Back, 1, 1, 3, {0, 2, 3}},
        {{5, 4, 0}, ViewPoint::Front, 2, 1, 3, {2, 2, 0}},
        {{0, 0}, ViewPoint::Left, 1, 1, 1, {0}},
        // Two columns, levels 0..1: each column's level row holds distance 0, the absent level H.
        {{1, 0}, ViewPoint::Top, 1, 2, 2, {0, 1, 1, 0}},
        {{1, 0}, ViewPoint::Bottom, 1, 2, 2, {1, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        const auto src = SwapAxisRow<TypeParam>(c.row);
        TypeParam dest;
        SwapAxis(src, dest, c.dir, c.scale);
        EXPECT_EQ(dest.GetHeight(), c.height);
        EXPECT_EQ(dest.GetWidth(), c.width);
        EXPECT_EQ(Values(dest), Values(SwapAxisRow<TypeParam>(c.expected))) << static_cast<int>(c.dir);
    }
}

TYPED_TEST(SwapAxisTest, RefusesScaleBelowOneBeforeTouchingDest) {
    const auto src = SwapAxisRow<TypeParam>({1, 2});
    auto dest = SwapAxisRow<TypeParam>({9});
    for (int scale : {0, -3})
        EXPECT_EQ(ErrorOf([&] { SwapAxis(src, dest, ViewPoint::Front, scale); }), "[SwapAxis] scale must be >= 1");
    EXPECT_EQ(Values(dest), Values(SwapAxisRow<TypeParam>({9})));
    TypeParam empty;
    EXPECT_EQ(ErrorOf([&] { SwapAxis(empty, dest, ViewPoint::Left, 1); }), "[MaxPixel] image is not initialised");
}

TEST(SwapAxis, DepthLimit) {
    // The level count is 200000 / scale + 1: scales 1 and 2 give 200001 and 100001, both over the
    // limit, while scale 3 gives 66666 + 1 = 66667.
    const auto src = Row<Int32Image>({200000, 3});
    Int32Image dest;
    for (int scale : {1, 2})
        EXPECT_EQ(ErrorOf([&] { SwapAxis(src, dest, ViewPoint::Left, scale); }),
                  "[SwapAxis] insane height or width (> 100000) for destionation image");
    SwapAxis(src, dest, ViewPoint::Left, 3);
    EXPECT_EQ(dest.GetWidth(), 66667);
    ByteImage full = Row<ByteImage>({255, 0});
    ByteImage wide;
    SwapAxis(full, wide, ViewPoint::Left, 1);
    EXPECT_EQ(wide.GetWidth(), 256);
}
