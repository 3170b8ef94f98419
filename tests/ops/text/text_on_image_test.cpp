#include "ops/text/text_on_image.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "ops/convert/convert.h"
#include "ops/text/fonts.h"
#include "tests/ops/text/font_fixtures.h"
#include "tests/support/error_text.h"
#include "tests/support/typed_images.h"

namespace {

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::kNoError;

// A font of 2 x 3 cells: each glyph one dark pixel in the middle of the top row; 'A' has the
// grey value 100, 'B' 200, every other glyph 0.
const std::string& TinyFont() {
    static const std::string name = [] {
        korv_test::FontFolder folder{"tiny"};
        std::vector<korv_test::FontBlock> blocks = korv_test::RegularFontBlocks(2, 3, 1, 20);
        blocks['A' - 32].value = 100;
        blocks['B' - 32].value = 200;
        const std::string file = folder.Write("tx_tiny.qz", korv_test::FontImageOf(blocks));
        const std::string list = folder.WriteText("list.txt", file);
        korv_test::Captured([&] { InstallFonts(list); });
        return std::string("tx_tiny");
    }();
    return name;
}

// The byte value v converted to the pixel type of Img, as the text writer converts its cells.
template <class Img>
typename Img::PixelType Converted(unsigned char v) {
    ByteImage byte(1, 1);
    byte.PixelAt(0, 0) = v;
    Img out;
    Convert(byte, out);
    return out.PixelAt(0, 0);
}

template <class Img>
class TextOnImageTyped : public ::testing::Test {};
TYPED_TEST_SUITE(TextOnImageTyped, korv_test::AllImageClasses);

// Every cell is written whole, converted to the pixel type; nothing else changes.
TYPED_TEST(TextOnImageTyped, WritesConvertedCellsAndNothingElse) {
    using T = typename TypeParam::PixelType;
    TypeParam image(4, 8);
    const T original = korv_test::Tag<T>(7);
    for (std::int32_t y = 0; y < 4; ++y)
        for (std::int32_t x = 0; x < 8; ++x) image.PixelAt(x, y) = original;
    TextOnImage(image, 1, 1, TinyFont(), "AB");
    const T a = Converted<TypeParam>(100), b = Converted<TypeParam>(200), light = Converted<TypeParam>(255);
    for (std::int32_t y = 0; y < 4; ++y) {
        for (std::int32_t x = 0; x < 8; ++x) {
            T expected = original;
            if (y >= 1 && y <= 2 && x >= 1 && x <= 6) expected = light;
            if (y == 1 && x == 2) expected = a;
            if (y == 1 && x == 5) expected = b;
            EXPECT_TRUE(image.PixelAt(x, y) == expected) << "x " << x << " y " << y;
        }
    }
    TypeParam empty;
    EXPECT_EQ(ErrorOf([&] { TextOnImage(empty, 0, 0, TinyFont(), "A"); }), "[TextOnImage] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { TextOnImage(image, Coord2D{7.6, 0}, TinyFont(), "A"); }),
              "[TextOnImage] topLeft is outside image");
}

// A 2 x 8 ByteImage of 1s ('o') after one call; '.' is 255, 'a' and 'b' the grey glyphs, '#' 0.
std::vector<std::string> Drawn(std::int32_t x, std::int32_t y, const std::string& text, std::string& error,
                               const std::string& font = TinyFont()) {
    ByteImage image(2, 8);
    std::fill_n(image.GetFirstPixelPtr(), 16, static_cast<unsigned char>(1));
    error = ErrorOf([&] { TextOnImage(image, x, y, font, text); });
    std::vector<std::string> rows;
    for (std::int32_t row = 0; row < 2; ++row) {
        std::string line;
        for (std::int32_t col = 0; col < 8; ++col) {
            switch (image.PixelAt(col, row)) {
                case 1: line += 'o'; break;
                case 255: line += '.'; break;
                case 100: line += 'a'; break;
                case 200: line += 'b'; break;
                case 0: line += '#'; break;
                default: line += '?';
            }
        }
        rows.push_back(line);
    }
    return rows;
}

TEST(TextOnImage, PlacementClippingAndErrors) {
    struct Case {
        std::int32_t x, y;
        std::string text;
        std::string row0, row1;
        std::string error = kNoError;
    };
    const std::string unprintable = "[CharToImage] character not printable:9";
    const std::string outside = "[TextOnImage] topLeft is outside image";
    const Case cases[] = {
        {0, 0, "A", ".a.ooooo", "...ooooo"},
        {0, 0, "A ", ".a.ooooo", "...ooooo"},      // one trailing blank is dropped
        {0, 0, "A  ", ".a....oo", "......oo"},     // the one before it stays
        {0, 0, "  ", "...ooooo", "...ooooo"},
        {0, 0, "", "oooooooo", "oooooooo"},
        {0, 0, "A B", ".a.....b", "........"},
        {7, 0, "AB", "ooooooo.", "ooooooo."},      // leftmost column only, then stop
        {0, 1, "AB", "oooooooo", ".a..b.oo"},      // top rows only
        {0, 0, "AAA", ".a..a..a", "........"},     // the third cell clipped to two columns
        {0, 0, "A\tB", ".a.ooooo", "...ooooo", unprintable},
        {0, 0, "AAA\t", ".a..a..a", "........", unprintable},  // looked up before the edge test
        {0, 0, "!#", ".#..#.oo", "......oo"},
        {8, 0, "A", "oooooooo", "oooooooo", outside},
        {-1, 0, "A", "oooooooo", "oooooooo", outside},
        {0, 2, "A", "oooooooo", "oooooooo", outside},
        {0, -1, "A", "oooooooo", "oooooooo", outside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " '" << c.text << "'");
        std::string error;
        EXPECT_EQ(Drawn(c.x, c.y, c.text, error), (std::vector<std::string>{c.row0, c.row1}));
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    EXPECT_EQ(Drawn(0, 0, "A", error, "nosuch"), (std::vector<std::string>{"oooooooo", "oooooooo"}));
    EXPECT_EQ(error, "[CharToImage] unknown font name:nosuch");
}

// The position is rounded by adding 0.5 and truncating toward zero.
TEST(TextOnImage, PositionRounding) {
    struct Case {
        Coord2D position;
        std::int32_t x, y;  // -1: outside
    };
    const double huge = 1e10;
    const Case cases[] = {
        {{-1.4, 0}, 0, 0}, {{0.4, 0.6}, 0, 1}, {{2.5, 0.49}, 3, 0}, {{-1.6, 0}, -1, -1},
        {{huge, 0}, -1, -1}, {{0, -huge}, -1, -1}, {{korv_test::kNaN, 0}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.position.x << "," << c.position.y);
        ByteImage byPosition(2, 8), byInts(2, 8);
        const std::string error = ErrorOf([&] { TextOnImage(byPosition, c.position, TinyFont(), "A"); });
        if (c.x < 0) {
            EXPECT_EQ(error, "[TextOnImage] topLeft is outside image");
            continue;
        }
        EXPECT_EQ(error, kNoError);
        TextOnImage(byInts, c.x, c.y, TinyFont(), "A");
        EXPECT_TRUE(byPosition == byInts);
    }
}

// Cells of width 6 from x = 0 on an image 20 wide: columns 0, 6, 12 and 18, the last cut to 2.
TEST(TextOnImage, ShippedFontFixedPitch) {
    korv_test::Captured([] { InstallFonts("fontsQZ.txt"); });
    ByteImage image(10, 20);
    TextOnImage(image, 0, 0, "korv10", "IIII");
    for (const std::int32_t column : {2, 8, 14}) EXPECT_EQ(image.PixelAt(column, 1), 0) << column;
    EXPECT_EQ(image.PixelAt(18, 0), 255);  // the fourth cell, cut to its first two columns
    EXPECT_EQ(image.PixelAt(19, 0), 0);
}

}  // namespace
