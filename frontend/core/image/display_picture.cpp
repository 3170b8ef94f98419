/*
 * Converts a display block from the server into opaque 32-bit pixels. PictureFromBlock checks the
 * header and the amount of data before BlankPicture allocates, then either copies packed colours
 * or looks bytes up in a table made from the LUT.
 */
#include "frontend/core/image/display_picture.h"

#include "frontend/core/util/coords.h"
#include "frontend/core/util/display_palette.h"

namespace Korvane {
namespace {

constexpr std::uint32_t kOpaque = 0xff000000u;

}  // namespace

Picture BlankPicture(std::int32_t height, std::int32_t width, std::uint32_t pixel) {
    Picture picture;
    // The product is formed in 64 bits, so it cannot wrap before it is compared. A zero size
    // passes and gives an empty picture.
    if (height < 0 || width < 0 || std::int64_t{height} * width >= (std::int64_t{1} << 31)) {
        throw EServerInterface("insane picture size");
    }
    picture.height = height;
    picture.width = width;
    picture.pixels.assign(static_cast<std::size_t>(std::int64_t{height} * width), pixel);
    return picture;
}

Picture PictureFromBlock(const DisplayBlock& block) {
    if (block.reduceFactor < 1 || block.height < 0 || block.width < 0) {
        throw EServerInterface("insane display block header");
    }
    const std::int32_t rows = ReducedSize(block.height, block.reduceFactor);
    const std::int32_t cols = ReducedSize(block.width, block.reduceFactor);
    const std::int64_t count = std::int64_t{rows} * cols;
    const bool colour = IsColorImageType(block.imageType);
    // The image type decides which of the two vectors is counted; the equality tested next keeps
    // the indexing in the loops below in range.
    const std::size_t got = colour ? block.colours.size() : block.bytes.size();
    if (rows < 0 || cols < 0 || static_cast<std::int64_t>(got) != count) {
        throw EServerInterface("insane display block size: " + std::to_string(got));
    }
    Picture picture = BlankPicture(rows, cols, kOpaque);
    if (colour) {
        for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
            // The top byte is masked off and replaced: 0x00123456 becomes 0xff123456.
            picture.pixels[i] = kOpaque | (static_cast<std::uint32_t>(block.colours[i]) & 0xffffffu);
        }
        return picture;
    }
    // One entry per byte value, built once, leaves a single lookup per pixel.
    std::uint32_t table[256];
    const LUTPalette palette = MakeLUTPalette(LUTIndexOf(block.lutName));
    for (int i = 0; i < 256; ++i) {
        table[i] = kOpaque | std::uint32_t{palette[i].red} << 16 | std::uint32_t{palette[i].green} << 8 | palette[i].blue;
    }
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = table[block.bytes[i]];
    return picture;
}

}  // namespace Korvane
