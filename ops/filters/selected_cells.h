#pragma once
// The offsets of a mask's selected cells, shared by the filters whose mask values only select
// (included by the filters' translation units only).

#include <algorithm>
#include <vector>

#include "core/mask.h"
#include "core/mask_offsets.h"

namespace QZ_Korvcore_V3::mask_frame {

// The number of cells whose value is not 0.
inline int SelectedCells(const Mask<int>& mask) {
    return static_cast<int>(std::count_if(mask.values.begin(), mask.values.end(), [](int v) { return v != 0; }));
}

// Compacts `table` to the selected cells' offsets; without the origin's own offset when
// `neighboursOnly`.
inline std::vector<int> SelectedOffsets(const Mask<int>& mask, std::vector<int>& table, bool neighboursOnly) {
    int n = mask.CompactOffsets(table);
    if (neighboursOnly) n = RemoveZeroOffsets(n, table);
    table.resize(static_cast<std::size_t>(n));
    return table;
}

}  // namespace QZ_Korvcore_V3::mask_frame
