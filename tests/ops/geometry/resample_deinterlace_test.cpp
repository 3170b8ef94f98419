/*
 * Checks Resample, which zeroes the pixels off a grid, and DeInterlace, which overwrites odd rows;
 * both change the image they are given. The sources carry tags by position, so a value tells where
 * it came from. Results are compared with an untouched copy of the source or a table of expected
 * tags.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "core/image_classes.h"
#include "ops/geometry/resample_deinterlace.h"
#include "tests/ops/geometry/tagged_image.h"
#include "tests/support/error_text.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::TaggedByPosition;
using Rows = std::vector<std::vector<int>>;

namespace {
template <class Img>
class ResampleTest : public ::testing::Test {};
TYPED_TEST_SUITE(ResampleTest, korv_test::AllImageClasses);
}  // namespace

// Kept pixels hold their tags; every other pixel is the zero pixel (all channels or parts 0).
TYPED_TEST(ResampleTest, KeepsTheGridAndZeroesTheRest) {
    using T = typename TypeParam::PixelType;
    // At rate 3 a 5 by 7 image keeps rows 0 and 3 and columns 0, 3 and 6. With the largest int as
    // rate, adding it to an index above 0 would overflow, yet just (0, 0) may remain.
    const struct {
        int h, w, rate;
        std::set<std::pair<int, int>> kept;  // (row, column)
    } cases[] = {
        {4, 4, 2, {{0, 0}, {0, 2}, {2, 0}, {2, 2}}},
        {5, 7, 3, {{0, 0}, {0, 3}, {0, 6}, {3, 0}, {3, 3}, {3, 6}}},
        {3, 5, 5, {{0, 0}}},
        {2, 2, 2147483647, {{0, 0}}},
    };
    for (const auto& c : cases) {
        const auto src = TaggedByPosition<TypeParam>(c.h, c.w);
        TypeParam image(src);
        Resample(image, c.rate);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                ASSERT_TRUE(image.PixelAt(x, y) == (c.kept.count({y, x}) ? src.PixelAt(x, y) : T{}))
                    << c.rate << ": " << x << "," << y;
    }
    const auto src = TaggedByPosition<TypeParam>(3, 4);
    TypeParam image(src);
    Resample(image, 1);
    EXPECT_TRUE(image == src);
}

TYPED_TEST(ResampleTest, DeInterlaceCopiesEvenRowsDown) {
    // With two columns the tag is 2 * row + column. In an odd height the last row has no partner
    // below it and stays as it was.
    const struct {
        int h;
        Rows rows;
    } cases[] = {
        {5, {{0, 1}, {0, 1}, {4, 5}, {4, 5}, {8, 9}}},
        {4, {{0, 1}, {0, 1}, {4, 5}, {4, 5}}},
        {1, {{0, 1}}},
    };
    for (const auto& c : cases) {
        auto image = TaggedByPosition<TypeParam>(c.h, 2);
        DeInterlace(image);
        EXPECT_EQ(korv_test::TagRows(image), c.rows) << c.h;
    }
}

TEST(Resample, RefusalsLeaveTheImage) {
    const auto src = TaggedByPosition<ByteImage>(3, 3);
    ByteImage image(src), empty;
    EXPECT_EQ(ErrorOf([&] { Resample(image, 0); }), "[Resample] rate should be > 0");
    EXPECT_EQ(ErrorOf([&] { Resample(image, -2); }), "[Resample] rate should be > 0");
    EXPECT_TRUE(image == src);
    // Both arguments are bad here, so the text shows that the image is checked before the rate.
    EXPECT_EQ(ErrorOf([&] { Resample(empty, 0); }), "[Resample] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { DeInterlace(empty); }), "[DeInterlace] image is not initialised");
}
