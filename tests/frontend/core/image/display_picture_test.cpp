// Display blocks checked against the server's size rule and mapped through the LUT palettes.

#include <gtest/gtest.h>

#include "frontend/core/image/display_picture.h"

namespace {

using Korvane::DisplayBlock;
using Korvane::EServerInterface;
using Korvane::PictureFromBlock;

// The byte count is given apart from height and width, so a test can build blocks whose data does
// not match their size. The bytes are zero; tests that need values replace them.
DisplayBlock GreyBlock(std::int32_t height, std::int32_t width, std::int32_t factor, std::size_t bytes,
                       const char* lut = "Default") {
    DisplayBlock block;
    block.reduceFactor = factor;
    block.imageType = "ByteImage";
    block.lutName = lut;
    block.height = height;
    block.width = width;
    block.bytes.assign(bytes, 0);
    return block;
}

TEST(DisplayPicture, BlockSizeFollowsTheReducedImage) {
    struct Case {
        std::int32_t height, width, factor;
        std::size_t bytes;
        std::int32_t rows, cols;
    };
    // Each side is divided by the factor and rounded before the two are multiplied: 5 / 2 gives 3,
    // so 5x5 needs 3 * 3 = 9 bytes. An empty block is valid, and a side of zero leaves the other
    // side as it is (0x7).
    const Case cases[] = {
        {5, 5, 2, 9, 3, 3},   // 2.5 rounds up
        {5, 5, 4, 1, 1, 1},   // 1.25 rounds down
        {4, 6, 2, 6, 2, 3},
        {0, 7, 1, 0, 0, 7},
        {1, 1, 3, 0, 0, 0},   // a third of a pixel shows nothing
    };
    for (const Case& c : cases) {
        const auto picture = PictureFromBlock(GreyBlock(c.height, c.width, c.factor, c.bytes));
        EXPECT_EQ(picture.height, c.rows);
        EXPECT_EQ(picture.width, c.cols);
        EXPECT_EQ(picture.pixels.size(), c.bytes);
    }
}

TEST(DisplayPicture, BlocksThatBreakTheRuleAreRefused) {
    DisplayBlock colourWithBytes = GreyBlock(2, 2, 1, 16);
    colourWithBytes.imageType = "RGB888Image";  // four packed colours expected, none given
    // The two colours match the two pixels in number, but a grey type needs bytes.
    DisplayBlock greyWithColours = GreyBlock(1, 2, 1, 0);
    greyWithColours.colours.assign(2, 0);
    // 5x5 at factor 2 needs exactly 9 bytes, so both 8 and 10 fail. Factor 0 and negative sides
    // are refused whatever the data holds.
    const DisplayBlock refused[] = {
        GreyBlock(5, 5, 2, 8),  GreyBlock(5, 5, 2, 10), GreyBlock(4, 4, 1, 15),
        GreyBlock(4, 4, 0, 16), GreyBlock(-1, 4, 1, 0), GreyBlock(4, -4, 1, 0),
        colourWithBytes,        greyWithColours,
    };
    for (const DisplayBlock& block : refused) {
        EXPECT_THROW(PictureFromBlock(block), EServerInterface) << block.height << "x" << block.width;
    }
}

TEST(DisplayPicture, BytesGoThroughTheLutPalette) {
    struct Case {
        const char* lut;
        std::uint8_t value;
        std::uint32_t pixel;
    };
    // For Labelled, 0 is white and other values pick red, green or blue by (value - 1) mod 3: 255
    // gives 254 mod 3 = 2, blue. FloatLog and the unknown name give plain grey, so 7 becomes 0x07
    // in each channel.
    const Case cases[] = {
        {"Default", 0, 0xff000000},  {"Default", 200, 0xffc8c8c8}, {"FloatLog", 7, 0xff070707},
        {"Binary", 0, 0xffffffff},   {"Binary", 1, 0xff000000},    {"Binary", 255, 0xff000000},
        {"Labelled", 0, 0xffffffff}, {"Labelled", 1, 0xffff0000},  {"Labelled", 2, 0xff00ff00},
        {"Labelled", 3, 0xff0000ff}, {"Labelled", 255, 0xff0000ff}, {"NoSuchLut", 9, 0xff090909},
    };
    for (const Case& c : cases) {
        DisplayBlock block = GreyBlock(1, 2, 1, 2, c.lut);
        // The second byte just fills the width of 2; the check reads the first pixel.
        block.bytes = {c.value, 0};
        EXPECT_EQ(PictureFromBlock(block).pixels[0], c.pixel) << c.lut << " " << int{c.value};
    }
}

TEST(DisplayPicture, PackedColoursKeepTheirChannelsRowByRow) {
    DisplayBlock block;
    block.imageType = "HSV161616Image";
    block.lutName = "Default";
    block.height = 2;
    block.width = 2;
    // The first two colours form the top row. The top byte is overwritten, not merged: 0x7f000000
    // comes out as 0xff000000. The cast is needed because 0xff123456 does not fit a signed 32-bit
    // value and brace initialisation refuses the narrowing.
    block.colours = {0x00ff8001, 0x00010203, 0x7f000000, static_cast<std::int32_t>(0xff123456)};
    const auto picture = PictureFromBlock(block);
    EXPECT_EQ(picture.pixels, (std::vector<std::uint32_t>{0xffff8001, 0xff010203, 0xff000000, 0xff123456}));
}

}  // namespace
