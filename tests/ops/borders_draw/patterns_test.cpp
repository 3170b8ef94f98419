/*
 * Checks BlockPattern and LinePattern against hand-written pictures, with '#' where the value 1
 * was drawn. In both, a repeat is the distance from one start to the next, and 0 means no
 * repetition in that direction. Whatever falls past the right or lower edge is clipped silently,
 * while negative starts and repeats are refused before the image is touched. The typed test then
 * repeats the basics with whole pixels of each image class.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/image_classes.h"
#include "ops/borders_draw/patterns.h"
#include "tests/ops/borders_draw/picture.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;
using korv_test::Drawn;
using korv_test::ErrorOf;
using korv_test::Picture;
using korv_test::PictureOf;

namespace {
template <class Img>
class PatternsTest : public ::testing::Test {};
TYPED_TEST_SUITE(PatternsTest, korv_test::AllImageClasses);

// The largest int as a repeat: added to any start above 0 it leaves the int range, so stepping to
// the next position must not wrap round to a negative coordinate.
constexpr int kBig = std::numeric_limits<int>::max();
}  // namespace

TEST(BlockPattern, Grids) {
    // In the first case blocks 3 wide start at x = 2 and 6, covering columns 2 to 4 and 6 to 8;
    // the next start, 10, is outside. With repeatX 5 the second block covers columns 7 to 9 and
    // just fits. With repeats 4 and 3 from the origin, blocks start in columns 0, 4, 8 and rows 0,
    // 3, 6, 9. A start at x = 10 or a height of 0 draws nothing and raises no error.
    const struct {
        int x, y, height, width, repeatX, repeatY;
        Picture expected;
    } cases[] = {
        {2, 3, 2, 3, 4, 0, {"..........", "..........", "..........", "..###.###.", "..###.###.", "..........",
                            "..........", "..........", "..........", ".........."}},
        {2, 3, 2, 3, 5, 0, {"..........", "..........", "..........", "..###..###", "..###..###", "..........",
                            "..........", "..........", "..........", ".........."}},
        {0, 0, 2, 3, 0, 0, {"###.......", "###.......", "..........", "..........", "..........", "..........",
                            "..........", "..........", "..........", ".........."}},
        {0, 0, 1, 2, 4, 3, {"##..##..##", "..........", "..........", "##..##..##", "..........", "..........",
                            "##..##..##", "..........", "..........", "##..##..##"}},
        // Blocks wider than their distance overlap into full rows; one column wide at the edge.
        {1, 8, 5, 3, 2, 1, {"..........", "..........", "..........", "..........", "..........", "..........",
                            "..........", "..........", ".#########", ".#########"}},
        {9, 9, 3, 3, 0, 0, {"..........", "..........", "..........", "..........", "..........", "..........",
                            "..........", "..........", "..........", ".........#"}},
        {10, 0, 2, 2, 0, 0, {"..........", "..........", "..........", "..........", "..........", "..........",
                             "..........", "..........", "..........", ".........."}},
        {0, 0, 0, 3, 1, 1, {"..........", "..........", "..........", "..........", "..........", "..........",
                            "..........", "..........", "..........", ".........."}},
        {0, 0, 1, 1, kBig, kBig, {"#.........", "..........", "..........", "..........", "..........",
                                  "..........", "..........", "..........", "..........", ".........."}},
    };
    for (const auto& c : cases) {
        // A new image for each case, since KeepOriginal would carry blocks over from the previous
        // one.
        ByteImage img(10, 10);
        BlockPattern<unsigned char>(img, XYCoord{c.x, c.y}, c.height, c.width, 1, c.repeatX, c.repeatY,
                                    ZeroOrOriginal::KeepOriginal);
        EXPECT_EQ(PictureOf<unsigned char>(img, 1), c.expected)
            << c.x << " " << c.y << " " << c.height << " " << c.width << " " << c.repeatX << " " << c.repeatY;
    }
}

TEST(LinePattern, Grids) {
    // Each pattern joins full-height columns from x with full-width rows from y, and the two are
    // clipped separately. In 6 columns and 5 rows, x = 6 loses the column but keeps row 2, while y
    // = 5 loses the row but keeps columns 1, 3 and 5. A repeatX of 1 fills the image, and in the
    // last case repeatY 3 gives rows 1 and 4 beside the single column 0.
    const struct {
        int x, y, repeatX, repeatY;
        Picture expected;
    } cases[] = {
        {1, 2, 0, 0, {".#....", ".#....", "######", ".#....", ".#...."}},
        {6, 2, 0, 0, {"......", "......", "######", "......", "......"}},
        {1, 5, 2, 0, {".#.#.#", ".#.#.#", ".#.#.#", ".#.#.#", ".#.#.#"}},
        {0, 0, 1, 0, {"######", "######", "######", "######", "######"}},
        {0, 1, kBig, 3, {"#.....", "######", "#.....", "#.....", "######"}},
    };
    for (const auto& c : cases) {
        ByteImage img(5, 6);
        LinePattern<unsigned char>(img, c.x, c.y, 1, c.repeatX, c.repeatY, ZeroOrOriginal::KeepOriginal);
        EXPECT_EQ(PictureOf<unsigned char>(img, 1), c.expected)
            << c.x << " " << c.y << " " << c.repeatX << " " << c.repeatY;
    }
}

// Refused before anything changes, the clearing included.
TEST(Patterns, Refusals) {
    // The same four numbers go to both functions, and only the expected message differs.
    const struct {
        int x, y, repeatX, repeatY;
        const char* block;
        const char* line;
    } cases[] = {
        {-1, 0, 0, 0, "[BlockPattern] leftTop.x or leftTop.y < 0", "[LinePattern] startx or starty < 0"},
        {0, -1, 0, 0, "[BlockPattern] leftTop.x or leftTop.y < 0", "[LinePattern] startx or starty < 0"},
        {0, 0, -1, 0, "[BlockPattern] repeatX or repeatY < 0", "[LinePattern] repeatX or repeatY < 0"},
        {0, 0, 0, -2, "[BlockPattern] repeatX or repeatY < 0", "[LinePattern] repeatX or repeatY < 0"},
    };
    for (const auto& c : cases) {
        ByteImage img(3, 3);
        // The 7 is the witness: both calls ask for ZeroImage, so clearing before the argument
        // checks would turn it into 0.
        img.PixelAt(1, 1) = 7;
        EXPECT_EQ(ErrorOf([&] {
                      BlockPattern<unsigned char>(img, XYCoord{c.x, c.y}, 1, 1, 1, c.repeatX, c.repeatY,
                                                  ZeroOrOriginal::ZeroImage);
                  }),
                  c.block);
        EXPECT_EQ(ErrorOf([&] {
                      LinePattern<unsigned char>(img, c.x, c.y, 1, c.repeatX, c.repeatY, ZeroOrOriginal::ZeroImage);
                  }),
                  c.line);
        EXPECT_EQ(img.PixelAt(1, 1), 7);
    }
    ByteImage empty;
    EXPECT_EQ(ErrorOf([&] {
                  // The start is negative as well, so the message shows that the image is checked
                  // before the arguments.
                  BlockPattern<unsigned char>(empty, XYCoord{-1, 0}, 1, 1, 1, 0, 0, ZeroOrOriginal::ZeroImage);
              }),
              "[BlockPattern] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { LinePattern<unsigned char>(empty, -1, 0, 1, 0, 0, ZeroOrOriginal::ZeroImage); }),
              "[LinePattern] image is not initialised");
}

TYPED_TEST(PatternsTest, WholePixelsAndClearing) {
    using Pixel = typename TypeParam::PixelType;
    const Pixel v = korv_test::Tag<Pixel>(9), old = korv_test::Tag<Pixel>(4);
    TypeParam img(4, 4);
    for (std::int64_t i = 0; i < img.NrPixels(); ++i) img.GetFirstPixelPtr()[i] = old;
    // Single pixels every 2 columns and rows land on (0, 0), (2, 0), (0, 2) and (2, 2), 4 of 16.
    BlockPattern(img, XYCoord{0, 0}, 1, 1, v, 2, 2, ZeroOrOriginal::KeepOriginal);
    EXPECT_EQ(Drawn(img, v), 4);
    EXPECT_EQ(Drawn(img, old), 12);
    // Column 4 is outside a width of 4, so only row 0 is drawn. Clearing removes the blocks left
    // in row 2 and all old values, giving 4 drawn and 12 zero pixels.
    LinePattern(img, 4, 0, v, 0, 0, ZeroOrOriginal::ZeroImage);
    EXPECT_EQ(Drawn(img, v), 4);
    EXPECT_EQ(Drawn(img, Pixel{}), 12);
}
