#pragma once
// What the mask dilation, erosion and the pattern operations share (included by the morphology
// translation units only): a mask's window cells and positions; mask_window-inl.h places bit
// rows inside an image row.

#include <cstdint>
#include <vector>

#include "core/mask.h"
#include "ops/morphology/binary_window.h"

namespace QZ_Korvcore_V3::morph_window {

// The participating cells, row by row; reflected for the gather form of the dilation.
inline std::vector<Cell> CellsOf(const Mask<int>& mask, bool reflected) {
    std::vector<Cell> cells;
    for (std::int32_t i = 0; i < mask.height; ++i)
        for (std::int32_t j = 0; j < mask.width; ++j) {
            if (mask.values[static_cast<std::size_t>(i) * mask.width + j] == 0) continue;
            if (reflected) cells.push_back({mask.height - 1 - i, mask.width - 1 - j});
            else cells.push_back({i, j});
        }
    return cells;
}

// The mask positions of an image: the pixels at which the whole mask lies inside it.
struct Positions {
    Positions(const Mask<int>& mask, std::int64_t h, std::int64_t w)
        : rows(h - mask.height + 1), cols(w - mask.width + 1), orgX(mask.orgX), orgY(mask.orgY) {}
    std::int64_t rows, cols, orgX, orgY;
};

// True when the mask's origin lies inside it and it has positions in the image: then neither the
// strips nor the origin test of a mask operation can refuse it.
inline bool PlainMask(const Mask<int>& mask, std::int64_t h, std::int64_t w) {
    const Positions p(mask, h, w);
    return mask.orgX >= 0 && mask.orgX < mask.width && mask.orgY >= 0 && mask.orgY < mask.height && p.rows >= 1 &&
           p.cols >= 1;
}

}  // namespace QZ_Korvcore_V3::morph_window
