#pragma once
// Border work of the mask filters: the source framed by repeated edge pixels, and the border
// strips of a result copied from the source or cleared. Kept beside the filters until the
// border operations of the library take it over.

#include <cstdint>

#include "core/fix_edge.h"
#include "core/image.h"
#include "core/mask.h"

namespace QZ_Korvcore_V3 {

// The border widths of a mask: how far it reaches from its origin up, down, left and right.
struct MaskReach {
    std::int32_t top, bottom, left, right;
};
MaskReach ReachOf(const MaskBase& mask);

// dest becomes src framed by reach.top rows above, reach.bottom below, reach.left columns left
// and reach.right right, each frame pixel repeating the nearest edge pixel of src. A negative
// width is refused with "[ExtendBorderHW] top, left, right and bottom should be >= 0"; a result
// too large for an image under "ExtendBorder".
template <class T>
void ExtendBorderForMask(const NumImage<T>& src, NumImage<T>& dest, const MaskReach& reach);

// The strip step of a mask filter, under the name "FixEdges": the widths must lie inside src
// (top and left not below 0 nor beyond the image, bottom below its height, right below its
// width). EdgeCopy copies src's pixels in the four strips into dest (of src's size), EdgeZero
// sets them to 0; EdgeRemove only checks that the inner region exists, as the region cut
// refuses it under "ROI". Any other value: "Invalid operand edge".
template <class T>
void FixEdgeStrips(const NumImage<T>& src, NumImage<T>& dest, FixEdge edge, const MaskReach& reach);

}  // namespace QZ_Korvcore_V3
