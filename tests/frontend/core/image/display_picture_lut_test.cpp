// Display blocks become 32-bit pixels through their look-up table, or as their packed colours.

#include "frontend/core/image/display_picture.h"

#include <gtest/gtest.h>

namespace {

using LutPixels = std::vector<std::uint32_t>;

// Builds a one-row block as wide as its byte count, so the size matches the data. The width must
// be read before the bytes are moved away.
Korvane::DisplayBlock LutGreyBlock(const char* lut, std::vector<std::uint8_t> bytes) {
    Korvane::DisplayBlock block;
    block.imageType = "ByteImage";
    block.lutName = lut;
    block.height = 1;
    block.width = static_cast<std::int32_t>(bytes.size());
    block.bytes = std::move(bytes);
    return block;
}

TEST(DisplayPictureTest, GreyDataGoesThroughItsLookUpTable) {
    // The bytes are 0, 1 and 200. Default repeats the value in the three colour channels, 200
    // being 0xc8, and an unknown table name gives the same grey. Binary turns 0 white and the
    // other two black.
    const struct {
        const char* lut;
        LutPixels pixels;
    } cases[] = {{"Default", {0xff000000, 0xff010101, 0xffc8c8c8}},
                 {"Binary", {0xffffffff, 0xff000000, 0xff000000}},
                 {"Labelled", {0xffffffff, 0xffff0000, 0xff00ff00}},  // 200: (200 - 1) mod 3 = 1, green
                 {"NoSuchTable", {0xff000000, 0xff010101, 0xffc8c8c8}}};
    for (const auto& c : cases) {
        const Korvane::Picture picture = Korvane::PictureFromBlock(LutGreyBlock(c.lut, {0, 1, 200}));
        EXPECT_EQ(picture.width, 3);
        EXPECT_EQ(picture.height, 1);
        EXPECT_EQ(picture.pixels, c.pixels) << c.lut;
    }
}

TEST(DisplayPictureTest, ColourDataKeepsItsPackedColoursAtTheReducedSize) {
    Korvane::DisplayBlock block;
    block.imageType = "RGB888Image";
    // Factor 2 reduces 2 rows by 4 columns to 1 by 2, so two packed colours fill the block
    // exactly.
    block.reduceFactor = 2;
    block.height = 2;
    block.width = 4;
    block.colours = {0x00ff8001, 0x00010203};
    const Korvane::Picture picture = Korvane::PictureFromBlock(block);
    EXPECT_EQ(picture.width, 2);
    EXPECT_EQ(picture.height, 1);
    // The top byte becomes 0xff and the three colour bytes stay as they came.
    EXPECT_EQ(picture.pixels, (LutPixels{0xffff8001, 0xff010203}));
}

}  // namespace
