#include <gtest/gtest.h>

#include <vector>

#include "core/image_classes.h"
#include "ops/geometry/quadrants.h"
#include "tests/ops/geometry/geometry_test_support.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::HasTag;
using korv_test::Tagged;

namespace {
template <class Img>
class QuadrantsTest : public ::testing::Test {};
TYPED_TEST_SUITE(QuadrantsTest, korv_test::AllImageClasses);

// The 2 x 3 image 1 2 3 / 4 5 6 shifted: its rows as one list.
std::vector<int> Shifted(XYCoord shift) {
    IntImage<int> src(2, 3), dest;
    for (int i = 0; i < 6; ++i) src.GetFirstPixelPtr()[i] = i + 1;
    TranslateCyclic(src, dest, shift);
    return korv_test::Values(dest);
}
}  // namespace

TYPED_TEST(QuadrantsTest, HalfSizeShiftEqualsQuadrantSwapAndTwiceRestores) {
    const auto src = Tagged<TypeParam>(4, 6);
    TypeParam swapped, shifted, back;
    SwapQuadrants(src, swapped);
    TranslateCyclic(src, shifted, XYCoord{3, 2});
    EXPECT_TRUE(swapped == shifted);
    EXPECT_TRUE(HasTag(swapped, 0, 0, 23) && HasTag(swapped, 3, 2, 0) && HasTag(swapped, 0, 2, 3));
    SwapQuadrants(swapped, back);
    EXPECT_TRUE(back == src);
}

TYPED_TEST(QuadrantsTest, ShiftsOfAnySizeActAsTheirRemainders) {
    const auto src = Tagged<TypeParam>(7, 5);
    TypeParam big, small;
    for (XYCoord s : {XYCoord{-1000000, 1000000}, XYCoord{1000000, -1}, XYCoord{-2147483647 - 1, 2147483647}}) {
        TranslateCyclic(src, big, s);
        TranslateCyclic(src, small, XYCoord{((s.x % 5) + 5) % 5, ((s.y % 7) + 7) % 7});
        EXPECT_TRUE(big == small) << s.x << "," << s.y;
    }
    const auto one = Tagged<TypeParam>(1, 1, 4);
    TranslateCyclic(one, big, XYCoord{-3, 8});
    EXPECT_TRUE(big == one);
}

TEST(TranslateCyclic, SmallShiftTable) {
    struct Case {
        XYCoord shift;
        std::vector<int> rows;
    };
    const Case cases[] = {
        {{1, 0}, {3, 1, 2, 6, 4, 5}}, {{-1, 0}, {2, 3, 1, 5, 6, 4}}, {{0, 1}, {4, 5, 6, 1, 2, 3}},
        {{4, -3}, {6, 4, 5, 3, 1, 2}}, {{3, 2}, {1, 2, 3, 4, 5, 6}},  {{0, 0}, {1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) EXPECT_EQ(Shifted(c.shift), c.rows) << c.shift.x << "," << c.shift.y;
}

TEST(SwapQuadrants, ExchangesDiagonalQuadrants) {
    IntImage<int> src(2, 4), dest;
    for (int i = 0; i < 8; ++i) src.GetFirstPixelPtr()[i] = i + 1;
    SwapQuadrants(src, dest);
    EXPECT_EQ(korv_test::Values(dest), (std::vector<int>{7, 8, 5, 6, 3, 4, 1, 2}));
}

TEST(SwapQuadrantsAndTranslateCyclic, Refusals) {
    ByteImage empty, src(4, 4), dest(1, 2);
    EXPECT_EQ(ErrorOf([&] { SwapQuadrants(empty, dest); }), "[SwapQuadrants] src is not initialised");
    EXPECT_EQ(ErrorOf([&] { SwapQuadrants(src, src); }), "[SwapQuadrants] src and dest are the same image");
    EXPECT_EQ(ErrorOf([&] { TranslateCyclic(empty, dest, XYCoord{}); }), "[TranslateCyclic] src is not initialised");
    EXPECT_EQ(ErrorOf([&] { TranslateCyclic(src, src, XYCoord{1, 1}); }),
              "[TranslateCyclic] src and dest are the same image");
    EXPECT_TRUE(dest.SameHeightWidth(1, 2));
    // Odd sizes are refused after dest took the source's size.
    for (HeightWidth odd : {HeightWidth(3, 4), HeightWidth(4, 3), HeightWidth(1, 1)}) {
        ByteImage source(odd), target;
        EXPECT_EQ(ErrorOf([&] { SwapQuadrants(source, target); }), "[SwapQuadrants] height and width should be even");
        EXPECT_TRUE(target.SameHeightWidth(odd.height, odd.width));
    }
}
