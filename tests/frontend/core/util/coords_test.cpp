/*
 * Checks the helpers that turn coordinates and colours into text and back, the display palettes
 * and the small text file functions. The coordinate parsers work on a string passed by reference:
 * they take the coordinate off the front and leave the rest for the next call, so the tests check
 * both the values and the remaining text. The file tests run in a temporary folder of their own
 * and collect error messages in a recording shell, because most failures there are reported and
 * not thrown.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "frontend/core/util/coords.h"
#include "frontend/core/util/display_palette.h"
#include "frontend/core/util/text_files.h"
#include "tests/frontend/core/recording_shell.h"

namespace {

using namespace Korvane;

TEST(FeCoords, IntegerCoordinatesRoundHalvesToEven) {
    struct Case {
        std::string text;
        std::int32_t x, y;
        std::string rest;
    };
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -1.5 gives -2. Without a
    // closing bracket y becomes -1, even though an 8 is there, and the text is used up.
    const Case cases[] = {
        {"(2.5,3.5) rest", 2, 4, " rest"},
        {"no coord", -1, -1, ""},
        {"(7,8", 7, -1, ""},
        {"(1,2) (3,4)", 1, 2, " (3,4)"},
        {"(-0.5,-1.5)", 0, -2, ""},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        std::int32_t x = 0, y = 0;
        ParseIntCoord(text, x, y);
        EXPECT_EQ(x, c.x) << c.text;
        EXPECT_EQ(y, c.y) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
    std::string bad = "(a,1)";
    std::int32_t x, y;
    EXPECT_THROW(ParseIntCoord(bad, x, y), EConvertError);
}

TEST(FeCoords, FloatCoordinatesPairsAndStrings) {
    std::string text;
    double x = 5, y = 5;
    // Empty text gives -1 and 0 here, unlike the -1 and -1 of the integer parser.
    ParseFloatCoord(text, x, y);
    EXPECT_EQ(x, -1.0);
    EXPECT_EQ(y, 0.0);
    text = "(1.25,-2) tail";
    ParseFloatCoord(text, x, y);
    EXPECT_EQ(x, 1.25);
    EXPECT_EQ(y, -2.0);
    EXPECT_EQ(text, " tail");

    double a = 9, b = 9;
    // A bad first number zeroes both values; a bad second one leaves the first as parsed.
    ParseFloatPair("(abc,2)", a, b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    ParseFloatPair("(1,abc)", a, b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(FloatPairToStr(2.5, 3.0), "(2.5,3)");

    std::string sa, sb;
    text = "( 1 , 2 )x";
    ParseCoordStrings(text, sa, sb);
    EXPECT_EQ(sa, " 1 ");
    EXPECT_EQ(sb, " 2 ");
    EXPECT_EQ(text, "x");
    text = "(7,8";
    ParseCoordStrings(text, sa, sb);
    EXPECT_EQ(sa, "7");
    EXPECT_EQ(sb, "");
    EXPECT_EQ(text, "");
}

TEST(FeCoords, ColoursPackAndUnpack) {
    // Red is the high byte: 255 * 65536 + 128 * 256 + 0 = 16744448. A missing part makes the whole
    // colour 0, while an unreadable part counts as 0 by itself: 2 * 256 + 3 = 515.
    EXPECT_EQ(ParseRGB("(255,128,0)"), 16744448);
    EXPECT_EQ(ParseRGB("(1,2)"), 0);
    EXPECT_EQ(ParseRGB("(x,2,3)"), 515);
    EXPECT_EQ(RGBToStr(16744448), "(255,128,0)");
    // The arguments come out in reverse order, the last one first.
    EXPECT_EQ(RGB16ToStr(1, 2, 65535), "(65535,2,1)");
    int r, g, b;
    SplitRGB(0x00102030, r, g, b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{0x10, 0x20, 0x30}));
    EXPECT_TRUE(IsColorImageType("YUV888Image"));
    EXPECT_TRUE(IsColorImageType("RGB161616Image"));
    EXPECT_FALSE(IsColorImageType("ByteImage"));
    EXPECT_FALSE(IsColorImageType("rgb888image"));
}

TEST(FeDisplayPalette, EveryLUTHasItsPalette) {
    EXPECT_EQ(LUTIndexOf("Labelled"), 4);
    EXPECT_EQ(LUTIndexOf("FloatLog"), 6);
    EXPECT_EQ(LUTIndexOf("binary"), -1);
    const PaletteEntry white{255, 255, 255}, black{0, 0, 0}, red{255, 0, 0}, blue{0, 0, 255};
    EXPECT_EQ(MakeLUTPalette(3)[0], white);
    EXPECT_EQ(MakeLUTPalette(3)[2], black);
    EXPECT_EQ(MakeLUTPalette(4)[0], white);
    EXPECT_EQ(MakeLUTPalette(4)[4], red);
    EXPECT_EQ(MakeLUTPalette(4)[255], blue);
    // The other indexes, including -1 for an unknown name, fall back to a grey ramp.
    for (const int index : {0, 1, 2, 5, 6, -1}) {
        EXPECT_EQ(MakeLUTPalette(index)[0], black);
        EXPECT_EQ(MakeLUTPalette(index)[200], (PaletteEntry{200, 200, 200})) << index;
    }
}

class FeTextFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name into this buffer, so it must be a writable array.
        char pattern[] = "/tmp/fe_text_files_XXXXXX";
        folder_ = mkdtemp(pattern);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string folder_;
    fe_test::RecordingShell shell_;
};

TEST_F(FeTextFiles, AppendReadAndList) {
    const std::string log = folder_ + "/log.txt";
    AppendToFile(log, "a");
    AppendToFile(log, TerminatorFromName(shell_, "<cr/lf>") + "b");
    EXPECT_EQ(ReadFileToString(shell_, log), "a\r\nb");
    CreateEmptyFile(log);
    EXPECT_EQ(ReadFileToString(shell_, log), "");
    // Reading stops at the 0x1A character. The literal is split because the "a" and "f" of "after"
    // would otherwise be read as hex digits of the escape.
    AppendToFile(log, std::string("text\x1A" "after"));
    EXPECT_EQ(ReadFileToString(shell_, log), "text");
    EXPECT_TRUE(shell_.errors.empty());

    EXPECT_EQ(ReadFileToString(shell_, folder_ + "/missing"), "");
    EXPECT_EQ(TerminatorFromName(shell_, "<semicolon>"), "");
    EXPECT_EQ(shell_.errors, (std::vector<std::string>{"unknown file " + folder_ + "/missing",
                                                       "unknown terminator for log file entry"}));
    EXPECT_EQ(TerminatorFromName(shell_, "<tab>"), "\t");

    std::string names;
    EXPECT_EQ(FileNamesInDir(folder_ + "/*.txt", names), 1);
    EXPECT_EQ(names, "log.txt");
    // No match also clears the names of the previous call.
    EXPECT_EQ(FileNamesInDir(folder_ + "/*.png", names), 0);
    EXPECT_EQ(names, "");
}

}  // namespace
