/*
 * Checks ROI, which cuts a rectangle out of an image, and Insert, which writes one image into
 * another, both clipping at the right and bottom edges. The typed tests fill images with tags of
 * 10 * y + x plus an optional base, so a copied pixel shows its source position. The remaining
 * tests use single image classes for connectivity, the order of the argument checks and the effect
 * of a refused call.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/image_classes.h"
#include "ops/geometry/roi_insert.h"
#include "tests/ops/parallel_mode.h"
#include "tests/ops/geometry/geometry_test_support.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

namespace {
template <class Img>
class RoiInsertTest : public ::testing::Test {};

using korv_test::AllImageClasses;
TYPED_TEST_SUITE(RoiInsertTest, AllImageClasses);

using korv_test::Tag;

using korv_test::FillTags;
using korv_test::HasTag;

}  // namespace

TYPED_TEST(RoiInsertTest, RoiCutsAndClipsAtTheRightAndBottom) {
    for (bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        TypeParam src(10, 10), dest;
        FillTags(src);
        // The corner is given as x, y but the size as height, width. Destination (0, 0) therefore
        // holds the tag of column 2, row 3, which is 32.
        ROI(src, dest, XYCoord{2, 3}, HeightWidth(4, 5));
        ASSERT_TRUE(dest.SameHeightWidth(4, 5));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) EXPECT_TRUE(HasTag(dest, x, y, 10 * (y + 3) + x + 2));
        ROI(src, dest, XYCoord{8, 8}, HeightWidth(5, 5));
        ASSERT_TRUE(dest.SameHeightWidth(2, 2));
        EXPECT_TRUE(HasTag(dest, 0, 0, 88) && HasTag(dest, 1, 1, 99));
        // Only column 9 is left to the right, while all ten rows fit: the result is 10 high and 1
        // wide.
        ROI(src, dest, XYCoord{9, 0}, HeightWidth(10, 10));
        ASSERT_TRUE(dest.SameHeightWidth(10, 1));
        EXPECT_TRUE(HasTag(dest, 0, 9, 99));
    }
}

TYPED_TEST(RoiInsertTest, RoiKeepsTheDestinationsBandCount) {
    // The band count is set while dest is still empty, so it has to survive the resizing done by
    // ROI.
    TypeParam src(4, 4), dest;
    dest.SetNrChans(2);
    ROI(src, dest, XYCoord{0, 0}, HeightWidth(2, 2));
    EXPECT_EQ(dest.GetNrChans(), 2);
}

TYPED_TEST(RoiInsertTest, InsertCopiesTheClippedImage) {
    TypeParam image(10, 10), small(5, 5);
    FillTags(image);
    FillTags(small, 200);
    Insert(image, small, XYCoord{8, 8});
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // Just the first 2 by 2 pixels of small fit; (9, 9) takes 200 + 10 + 1 = 211.
            const int expected = (x >= 8 && y >= 8) ? 200 + 10 * (y - 8) + (x - 8) : 10 * y + x;
            EXPECT_TRUE(HasTag(image, x, y, expected)) << x << "," << y;
        }
}

TYPED_TEST(RoiInsertTest, InsertOfItselfUsesThePixelsBeforeTheCall) {
    TypeParam image(4, 4);
    FillTags(image);
    // A plain forward copy would fail here: (1, 1) receives tag 0 first, and (2, 2), which needs
    // the old tag 11 of (1, 1), would then read 0.
    Insert(image, image, XYCoord{1, 1});
    for (int y = 1; y < 4; ++y)
        for (int x = 1; x < 4; ++x) EXPECT_TRUE(HasTag(image, x, y, 10 * (y - 1) + x - 1));
    EXPECT_TRUE(HasTag(image, 0, 0, 0) && HasTag(image, 3, 0, 3));
}

TEST(Roi, IntegerDestinationTakesTheConnectivity) {
    Int16Image src(3, 3), dest;
    src.SetConnected(Connected::FourConnected);
    ROI(src, dest, XYCoord{0, 0}, HeightWidth(3, 3));
    EXPECT_EQ(dest.GetConnected(), Connected::FourConnected);
}

TEST(Roi, ChecksInOrder) {
    ByteImage src(10, 10), empty, dest(1, 2);
    struct Case {
        const ByteImage* source;
        ByteImage* target;
        XYCoord topLeft;
        HeightWidth size;
        const char* text;
    };
    // Several cases break more than one rule, and the expected text tells which check comes first.
    // The first has an empty source, a negative left and a zero size, and must report the source.
    const Case cases[] = {
        {&empty, &dest, {-1, 0}, {0, 0}, "[ROI] src is not initialised"},
        {&src, &src, {0, 0}, {1, 1}, "[ROI] src and dest are the same image"},
        {&src, &dest, {-1, 0}, {0, 5}, "[ROI] top or left < 0"},
        {&src, &dest, {0, -1}, {5, 5}, "[ROI] top or left < 0"},
        {&src, &dest, {0, 0}, {0, 5}, "[ROI] height or width <= 0"},
        {&src, &dest, {0, 0}, {5, -2}, "[ROI] height or width <= 0"},
        {&src, &dest, {10, 0}, {5, 5}, "[ROI] topLeft outside image"},
        {&src, &dest, {0, 10}, {5, 5}, "[ROI] topLeft outside image"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorOf([&] { ROI(*c.source, *c.target, c.topLeft, c.size); }), c.text);
        EXPECT_TRUE(dest.SameHeightWidth(1, 2));
    }
    // Clipping cannot overflow with the largest sizes.
    EXPECT_EQ(ErrorOf([&] { ROI(src, dest, XYCoord{5, 5}, HeightWidth(2147483647, 2147483647)); }), "no error");
    // From (5, 5) five rows and columns remain. Adding 5 to the requested size before clipping
    // would exceed the int range.
    EXPECT_TRUE(dest.SameHeightWidth(5, 5));
}

TEST(Insert, ChecksAndEmptyInsertImage) {
    ByteImage image(10, 10), empty, small(2, 2);
    image.PixelAt(3, 3) = 7;
    EXPECT_EQ(ErrorOf([&] { Insert(empty, small, XYCoord{0, 0}); }), "[Insert] image is not initialised");
    for (XYCoord bad : {XYCoord{10, 0}, XYCoord{-1, 0}, XYCoord{0, 10}, XYCoord{0, -1}})
        EXPECT_EQ(ErrorOf([&] { Insert(image, small, bad); }), "[Insert] topLeft is outside image");
    // An empty image to insert is no error, unlike an empty target: the call does nothing and the
    // 7 stays.
    Insert(image, empty, XYCoord{3, 3});
    EXPECT_EQ(image.PixelAt(3, 3), 7);
}
