#pragma once
// Completing the edge strips a neighbourhood operation leaves undefined.

#include "core/fix_edge.h"
#include "core/image.h"

namespace QZ_Korvcore_V3 {

// The strips are the top `top` rows, bottom `bottom` rows, left `left` columns and right `right`
// columns (a bottom or right of 0 or less: no strip there). EdgeCopy and EdgeZero give dest
// src's size and copy or zero only the strips; EdgeRemove makes dest the inner part of src;
// EdgeExtend makes dest src grown by the strips, repeating its edge pixels.
// Refused before dest changes: top < 0, bottom >= src height, left < 0, right >= src width, and
// for EdgeCopy and EdgeZero strips wider than the image (top > height, left > width).
template <class T>
void FixEdges(const NumImage<T>& src, NumImage<T>& dest, FixEdge edge, int top, int bottom, int left, int right);

}  // namespace QZ_Korvcore_V3
