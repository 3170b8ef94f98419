#pragma once
// Completing the edge strips a neighbourhood operation leaves undefined.

#include "core/fix_edge.h"
#include "core/image.h"
#include "core/mask.h"

namespace QZ_Korvcore_V3 {

// The strips are the top `top` rows, bottom `bottom` rows, left `left` columns and right `right`
// columns (a bottom or right of 0 or less: no strip there). EdgeCopy and EdgeZero give dest
// src's size and copy or zero only the strips; EdgeRemove makes dest the inner part of src;
// EdgeExtend makes dest src grown by the strips, repeating its edge pixels.
// Refused before dest changes: top < 0, bottom >= src height, left < 0, right >= src width, and
// for EdgeCopy and EdgeZero strips wider than the image (top > height, left > width).
template <class T>
void FixEdges(const NumImage<T>& src, NumImage<T>& dest, FixEdge edge, int top, int bottom, int left, int right);

// The strip step of an operation that computes the inner region itself into dest, which the
// caller has sized: src's size for EdgeCopy and EdgeZero, whose strips are then written as
// FixEdges writes them. EdgeRemove writes nothing and only refuses an inner region that does not
// exist, as the region cut would ("[ROI] height or width <= 0", "[ROI] topLeft outside image").
// The widths are refused as FixEdges refuses them, strips wider than the image for every edge;
// EdgeExtend, or any other value, is refused as "Invalid operand edge".
template <class T>
void FixEdgeStrips(const NumImage<T>& src, NumImage<T>& dest, FixEdge edge, int top, int bottom, int left,
                   int right);
// The strips a mask leaves when laid with its origin on every pixel: orgY rows above,
// height - orgY - 1 below, orgX columns left and width - orgX - 1 right.
template <class T>
void FixEdgeStrips(const NumImage<T>& src, NumImage<T>& dest, FixEdge edge, const MaskBase& mask);

}  // namespace QZ_Korvcore_V3
