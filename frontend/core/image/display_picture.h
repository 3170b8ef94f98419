#pragma once
// The picture of an image window: the display block of the server turned into 32-bit pixels
// 0xffRRGGBB, row by row from the top. Byte pixels go through the palette of the block's LUT;
// packed colours are taken as they are.

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/core/link/server_interface.h"

namespace Korvane {

struct Picture {
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::vector<std::uint32_t> pixels;  // height x width
    bool operator==(const Picture&) const = default;
};

// A picture of the given size filled with one pixel value.
Picture BlankPicture(std::int32_t height, std::int32_t width, std::uint32_t pixel = 0xffffffffu);

// Checks the block against the server's size rule (rows and columns of the image reduced by
// the block's factor, halves rounded up; one byte or one packed colour per pixel) and maps it.
// A block that breaks the rule raises EServerInterface and nothing is allocated for it.
Picture PictureFromBlock(const DisplayBlock& block);

}  // namespace Korvane
