#pragma once
// A display block as 32-bit pixels 0xffRRGGBB, row by row from the top: grey data through the
// palette of its look-up table, colour data as the packed colours the server sent.

#include <cstdint>
#include <vector>

#include "frontend/core/link/server_interface.h"

namespace Korvane {

struct DisplayPicture {
    int height = 0;
    int width = 0;
    std::vector<std::uint32_t> pixels;
};

DisplayPicture PictureOf(const DisplayBlock& block);

}  // namespace Korvane
