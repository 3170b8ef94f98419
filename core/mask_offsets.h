#pragma once
// Offset tables and result sizes of mask filters. The MaskBase members that build offset
// tables and scan ranges are declared with the mask (core/mask.h) and defined beside these.

#include <vector>

#include "core/fix_edge.h"
#include "core/image.h"
#include "core/mask.h"

namespace QZ_Korvcore_V3 {

// Keeps the entries among the first `count` of `table` that are not 0, in order; `table`
// becomes exactly those. Returns their number. After CompactOffsets this drops the origin
// cell, leaving the neighbours alone.
int RemoveZeroOffsets(int count, std::vector<int>& table);

// The size of a mask filter's result over `image`: the image's own size, or for EdgeRemove the
// part where the whole mask fits. Another edge value fails with "Invalid operand edge"; inside a
// parallel region the error is deferred and the size is 0 by 0.
HeightWidth EdgeMaskFilterHW(const Image& image, FixEdge edge, const MaskBase& mask);

}  // namespace QZ_Korvcore_V3
