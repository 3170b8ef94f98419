#include "ops/text/fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "base/error.h"
#include "tests/support/error_text.h"
#include "tests/ops/text/font_fixtures.h"

namespace {

using namespace QZ_Korvcore_V3;
using korv_test::Captured;
using korv_test::ErrorOf;
using korv_test::FontBlock;
using korv_test::FontFolder;
using korv_test::FontImageOf;
using korv_test::RegularFontBlocks;

// Installs the fonts of `list`, returning the console output.
std::string Install(const std::string& list) {
    return Captured([&] { InstallFonts(list); });
}

// The rows of a character image as text: '#' for 0, '.' for 255, '?' for anything else.
std::vector<std::string> Rows(const ByteImage& image) {
    std::vector<std::string> rows;
    for (std::int32_t y = 0; y < image.GetHeight(); ++y) {
        std::string row;
        for (std::int32_t x = 0; x < image.GetWidth(); ++x) {
            const unsigned char v = image.PixelAt(x, y);
            row += v == 0 ? '#' : v == 255 ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// The shipped fonts, installed from the data directory as the workspace does it.
TEST(ShippedFonts, InstallWithTheirCellsAndGlyphs) {
    EXPECT_EQ(Install("fontsQZ.txt"), "Installed fonts: korv10 korv20\n");
    struct Case {
        const char* font;
        int height, width;
    };
    for (const Case c : {Case{"korv10", 10, 6}, Case{"korv20", 20, 12}}) {
        SCOPED_TRACE(c.font);
        EXPECT_EQ(FontHeight(c.font), c.height);
        for (int code = 32; code <= 126; ++code) {
            const ByteImage& glyph = CharToImage(c.font, static_cast<char>(code));
            ASSERT_EQ(glyph.GetHeight(), c.height) << code;
            ASSERT_EQ(glyph.GetWidth(), c.width) << code;
        }
    }
    const std::vector<std::string> a = {".###..", "#...#.", "#...#.", "#...#.", "#####.",
                                        "#...#.", "#...#.", "......", "......", "......"};
    EXPECT_EQ(Rows(CharToImage("korv10", 'A')), a);
    // A narrow glyph sits in the middle of its cell.
    EXPECT_EQ(Rows(CharToImage("korv10", '|'))[0], "..#...");
    EXPECT_EQ(Rows(CharToImage("korv10", ' ')), std::vector<std::string>(10, "......"));
    // The large font is the small one at twice the size.
    const std::vector<std::string> big = Rows(CharToImage("korv20", 'A'));
    EXPECT_EQ(big[0], "...######...");
    EXPECT_EQ(big[9], ".##########.");
}

class SyntheticFonts : public ::testing::Test {
protected:
    FontFolder folder{"synthetic"};

    // Writes the font image and a list naming it; returns the list's path.
    std::string ListOf(const std::string& fontName, const ByteImage& image) {
        const std::string file = folder.Write(fontName + ".qz", image);
        return folder.WriteText(fontName + ".txt", file + "\n");
    }
};

TEST_F(SyntheticFonts, CellFromLeftmostBlobAndGlyphsCentredOnThemselves) {
    std::vector<FontBlock> blocks = RegularFontBlocks(6, 5, 1, 20);
    blocks[0].value = 7;     // the blank is pure 255 whatever its block looks like
    blocks[1].width = 3;     // '!' 3 wide: starts one column left of its blob
    blocks[2].width = 8;     // '"' wider than the cell: (5 - 8) / 2 truncates to -1
    blocks[3].value = 250;   // still dark
    blocks[94].top = 14;     // '~' lower: still cut from the cell's top row
    blocks[94].height = 4;
    const ByteImage image = FontImageOf(blocks);
    const std::string list = ListOf("fx_regular", image);
    EXPECT_EQ(Install(list), "Installed fonts: fx_regular\n");
    EXPECT_EQ(FontHeight("fx_regular"), 6);
    EXPECT_EQ(Rows(CharToImage("fx_regular", ' ')), std::vector<std::string>(6, "....."));
    EXPECT_EQ(Rows(CharToImage("fx_regular", '!'))[0], ".###.");
    EXPECT_EQ(Rows(CharToImage("fx_regular", '"'))[0], "#####");
    EXPECT_EQ(Rows(CharToImage("fx_regular", '#'))[0], "..?..");
    EXPECT_EQ(CharToImage("fx_regular", '#').PixelAt(2, 0), 250);
    EXPECT_EQ(Rows(CharToImage("fx_regular", '$')), (std::vector<std::string>{
                                                        "..#..", "..#..", "..#..", "..#..", "..#..", "....."}));
    EXPECT_EQ(Rows(CharToImage("fx_regular", '~')), (std::vector<std::string>{
                                                        ".....", ".....", "..#..", "..#..", "..#..", "..#.."}));
}

// The last glyph close to the right edge: its cut is clipped, and the clipped size holds for it
// and every later character (here only it). The glyph keeps 7 columns to the edge, so the
// closing still sees it.
TEST_F(SyntheticFonts, ClippedCutKeepsItsSmallerSize) {
    std::vector<FontBlock> blocks = RegularFontBlocks(4, 21, 1, 34);
    const ByteImage image = FontImageOf(blocks);
    // The cut of the last glyph runs 10 columns either side of it: the image keeps 7 on the right.
    ByteImage narrow(image.GetHeight(), blocks[94].left + 8);
    for (std::int32_t y = 0; y < narrow.GetHeight(); ++y)
        for (std::int32_t x = 0; x < narrow.GetWidth(); ++x) narrow.PixelAt(x, y) = image.PixelAt(x, y);
    const std::string list = ListOf("fx_clipped", narrow);
    Install(list);
    EXPECT_EQ(CharToImage("fx_clipped", '}').GetWidth(), 21);
    EXPECT_EQ(CharToImage("fx_clipped", '~').GetWidth(), 18);
    EXPECT_EQ(Rows(CharToImage("fx_clipped", '~'))[0], "..........#.......");
}

// Parts of one glyph with 10 light rows between them are joined; with 11 they stay two blobs.
TEST_F(SyntheticFonts, ClosingJoinsGlyphPartsTenApart) {
    std::vector<FontBlock> blocks = RegularFontBlocks(30, 5, 1, 30);
    blocks[5].height = 12;                                  // rows 12 to 23
    blocks.push_back({blocks[5].left, 24 + 10, 3, 1, 0});  // 10 light rows below it
    const std::string list = ListOf("fx_parts", FontImageOf(blocks));
    EXPECT_EQ(Install(list), "Installed fonts: fx_parts\n");
    blocks.back().top += 1;
    const std::string apart = ListOf("fx_apart", FontImageOf(blocks));
    EXPECT_EQ(ErrorOf([&] { Install(apart); }),
              "[InstallFonts] not correct number of chars in font, should be: 95");
}

TEST_F(SyntheticFonts, WrongBlobCountsAbort) {
    const std::string message = "[InstallFonts] not correct number of chars in font, should be: 95";
    std::vector<FontBlock> fewer = RegularFontBlocks(6, 5, 1, 20);
    fewer.pop_back();
    std::vector<FontBlock> more = RegularFontBlocks(6, 5, 1, 20);
    more.push_back({12 + 95 * 20, 12, 5, 1, 0});
    EXPECT_EQ(ErrorOf([&] { Install(ListOf("fx_94", FontImageOf(fewer))); }), message);
    EXPECT_EQ(ErrorOf([&] { Install(ListOf("fx_96", FontImageOf(more))); }), message);
    EXPECT_EQ(ErrorOf([&] { FontHeight("fx_94"); }), "[FontHeight] unknown font name:fx_94");
}

// Each failure of a listed file ends the installation with the reader's or the camera's text;
// fonts before it stay installed and the console line stays open.
TEST_F(SyntheticFonts, BadFilesAbortWithTheirTexts) {
    const std::string good = folder.Write("fx_good.qz", FontImageOf(RegularFontBlocks(6, 5, 1, 20)));
    const std::string wrongType = folder.Write("fx_int16.qz", Int16Image(3, 3));
    const std::string damaged = folder.WriteText("fx_damaged.qz", "QX ByteImage 3 3\n");
    const std::string truncated = folder.WriteText("fx_short.qz", "QZ ByteImage 30 30 \nabc");
    const std::string missing = folder.Path("fx_missing.qz");
    struct Case {
        std::string file, error;
    };
    const Case cases[] = {
        {wrongType, "[FileCam::SnapShot] unexpected image type in file:" + wrongType},
        {damaged, "[Image::ReadFromStream] invalid start mark:QX"},
        {truncated, "[NumImage::ReadBinFromStream] read error, nr read = 3"},
        {missing, "[Image::ReadFromFile] unable to open file " + missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string list = folder.WriteText("list.txt", good + "\n" + c.file + "\n");
        EXPECT_EQ(ErrorOf([&] { Install(list); }), c.error);
        EXPECT_EQ(FontHeight("fx_good"), 6);
    }
    const std::string list = folder.WriteText("list.txt", good + " " + missing);
    std::ostringstream text;
    std::streambuf* old = std::cout.rdbuf(text.rdbuf());
    EXPECT_NE(ErrorOf([&] { InstallFonts(list); }), korv_test::kNoError);
    std::cout.rdbuf(old);
    EXPECT_EQ(text.str(), "Installed fonts: fx_good");
}

TEST_F(SyntheticFonts, ListFileErrors) {
    const std::string empty = folder.WriteText("empty.txt", "  \n\n\t \n");
    EXPECT_EQ(ErrorOf([&] { Install(empty); }), "[FileCam] empty file:" + empty);
    const std::string missing = folder.Path("nolist.txt");
    const std::string error = ErrorOf([&] { Install(missing); });
    EXPECT_EQ(error.rfind("[FileCam] can not open file:", 0), 0u) << error;
    EXPECT_EQ(error.substr(error.size() - missing.size()), missing);
}

// Names come from the listed file name; a name listed twice ends with the later file's glyphs.
TEST_F(SyntheticFonts, NamesFromFilesLaterFileWins) {
    FontFolder other{"other"};
    const std::string first = folder.Write("fx_twice.qz", FontImageOf(RegularFontBlocks(6, 5, 1, 20)));
    const std::string second = other.Write("fx_twice.qz", FontImageOf(RegularFontBlocks(8, 5, 1, 20)));
    const std::string b = folder.Write("fx_b.qz", FontImageOf(RegularFontBlocks(6, 5, 1, 20)));
    const std::string a = folder.Write("fx_a.qz", FontImageOf(RegularFontBlocks(6, 5, 1, 20)));
    Install("fontsQZ.txt");
    Install(folder.WriteText("first.txt", first));
    const ByteImage& old = CharToImage("fx_twice", 'A');
    const std::string list = folder.WriteText("list.txt", first + "\n\"" + second + "\" " + b + "\n" + a);
    EXPECT_EQ(Install(list), "Installed fonts: fx_twice fx_twice fx_b fx_a\n");
    EXPECT_EQ(FontHeight("fx_twice"), 8);
    EXPECT_EQ(old.GetHeight(), 6);  // a reference handed out stays valid after the font is replaced
    // Every installed name once, in ascending byte order, single blanks between.
    const std::string names = AvailableFonts();
    std::istringstream words(names);
    std::vector<std::string> installed;
    for (std::string word; words >> word;) installed.push_back(word);
    EXPECT_TRUE(std::is_sorted(installed.begin(), installed.end())) << names;
    EXPECT_TRUE(std::adjacent_find(installed.begin(), installed.end()) == installed.end()) << names;
    for (const char* name : {"fx_a", "fx_b", "fx_twice", "korv10"})
        EXPECT_NE(std::find(installed.begin(), installed.end(), name), installed.end()) << name;
    std::string joined;
    for (const std::string& word : installed) joined += (joined.empty() ? "" : " ") + word;
    EXPECT_EQ(names, joined);
}

TEST(CharToImage, LooksUpFontFirstThenCode) {
    Captured([] { InstallFonts("fontsQZ.txt"); });
    struct Case {
        const char* font;
        char character;
        std::string error;
    };
    const Case cases[] = {
        {"nosuch", '\t', "[CharToImage] unknown font name:nosuch"},
        {"korv10", '\t', "[CharToImage] character not printable:9"},
        {"korv10", '\x1f', "[CharToImage] character not printable:31"},
        {"korv10", '\x7f', "[CharToImage] character not printable:127"},
        {"korv10", '\x80', "[CharToImage] character not printable:-128"},
        {"korv10", '\xe9', "[CharToImage] character not printable:-23"},
        {"Korv10", 'A', "[CharToImage] unknown font name:Korv10"},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf([&] { CharToImage(c.font, c.character); }), c.error);
    EXPECT_EQ(&CharToImage("korv10", '~'), &CharToImage("korv10", '~'));
    EXPECT_EQ(Rows(CharToImage("korv10", '~'))[3], "#.#.#.");
    EXPECT_EQ(ErrorOf([] { FontHeight("\"korv10\""); }), "[FontHeight] unknown font name:\"korv10\"");
}

}  // namespace
