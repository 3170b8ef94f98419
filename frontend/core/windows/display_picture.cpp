/*
 * Turns a display block into opaque 32-bit pixels, either from its colour words or by sending each
 * grey byte through the palette that its table name selects.
 */
#include "frontend/core/windows/display_picture.h"

#include "frontend/core/util/display_palette.h"

namespace Korvane {

DisplayPicture PictureOf(const DisplayBlock& block) {
    DisplayPicture picture;
    picture.height = ReducedSize(block.height, block.reduceFactor);
    picture.width = ReducedSize(block.width, block.reduceFactor);
    const std::size_t count = static_cast<std::size_t>(picture.height) * static_cast<std::size_t>(picture.width);
    picture.pixels.resize(count);
    // A byte count other than one per pixel also leads here, so the palette loop below can index
    // the bytes unchecked.
    if (!block.colours.empty() || block.bytes.size() != count) {
        // The link checked the block's size; colour data has one word per pixel.
        for (std::size_t i = 0; i < count && i < block.colours.size(); ++i) {
            picture.pixels[i] = 0xff000000u | (static_cast<std::uint32_t>(block.colours[i]) & 0xffffffu);
        }
        return picture;
    }
    const LUTPalette palette = MakeLUTPalette(LUTIndexOf(block.lutName));
    for (std::size_t i = 0; i < count; ++i) {
        const PaletteEntry& e = palette[block.bytes[i]];
        // An entry with red 1, green 2 and blue 3 becomes 0xff010203.
        picture.pixels[i] = 0xff000000u | std::uint32_t{e.red} << 16 | std::uint32_t{e.green} << 8 | e.blue;
    }
    return picture;
}

}  // namespace Korvane
