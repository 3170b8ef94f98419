/*
 * Draws borders into small images and compares the result with expected shapes written as text,
 * where '#' marks a pixel equal to the drawn value. The typed test runs the border kinds on a 4 x
 * 4 image of each listed class; the plain tests use ByteImage for sizes where sides coincide and
 * for an image without pixels.
 */
#include <gtest/gtest.h>

#include "core/image_classes.h"
#include "ops/borders_draw/set_borders.h"
#include "tests/ops/borders_draw/picture.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;
using korv_test::Picture;
using korv_test::PictureOf;

namespace {
template <class Img>
class SetBordersTest : public ::testing::Test {};
TYPED_TEST_SUITE(SetBordersTest, korv_test::AllImageClasses);

struct Case {
    Border border;
    Picture expected;
};
}  // namespace

TYPED_TEST(SetBordersTest, EachBorderSetsItsSides) {
    using Pixel = typename TypeParam::PixelType;
    const Pixel v = korv_test::Tag<Pixel>(5);
    // A corner belongs to both sides that meet there, so a single side still covers its full row
    // or column. The value cast from 9 must draw no pixel and raise no error.
    const Case cases[] = {
        {Border::AllBorders, {"####", "#..#", "#..#", "####"}},
        {Border::LeftBorder, {"#...", "#...", "#...", "#..."}},
        {Border::RightBorder, {"...#", "...#", "...#", "...#"}},
        {Border::TopBorder, {"####", "....", "....", "...."}},
        {Border::BottomBorder, {"....", "....", "....", "####"}},
        {Border::LeftAndTopBorder, {"####", "#...", "#...", "#..."}},
        {Border::TopAndRightBorder, {"####", "...#", "...#", "...#"}},
        {Border::RightAndBottomBorder, {"...#", "...#", "...#", "####"}},
        {Border::BottomAndLeftBorder, {"#...", "#...", "#...", "####"}},
        {static_cast<Border>(9), {"....", "....", "....", "...."}},
    };
    for (const Case& c : cases) {
        // A new image for each case keeps one border's pixels out of the next picture.
        TypeParam img(4, 4);
        SetBorders(img, v, c.border);
        EXPECT_EQ(PictureOf(img, v), c.expected) << static_cast<int>(c.border);
    }
}

TEST(SetBorders, ThinImages) {
    // At width 1 the left and right sides are the same column, so either one fills it. All borders
    // leave no interior at 2 x 2 and one pixel at 3 x 3.
    const struct {
        int height, width;
        Border border;
        Picture expected;
    } cases[] = {
        {1, 4, Border::TopBorder, {"####"}},
        {1, 4, Border::LeftBorder, {"#..."}},
        {3, 1, Border::LeftBorder, {"#", "#", "#"}},
        {3, 1, Border::RightBorder, {"#", "#", "#"}},
        {2, 2, Border::AllBorders, {"##", "##"}},
        {3, 3, Border::AllBorders, {"###", "#.#", "###"}},
        {1, 1, Border::AllBorders, {"#"}},
    };
    for (const auto& c : cases) {
        ByteImage img(c.height, c.width);
        SetBorders<unsigned char>(img, 1, c.border);
        EXPECT_EQ(PictureOf<unsigned char>(img, 1), c.expected);
    }
}

TEST(SetBorders, UninitialisedImage) {
    ByteImage empty;
    EXPECT_EQ(korv_test::ErrorOf([&] { SetBorders<unsigned char>(empty, 1, Border::AllBorders); }),
              "[SetBorders] image is not initialised");
}
