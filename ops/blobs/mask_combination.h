#pragma once
// Blobs or labels kept by their overlap with a 0/1 mask image, and neighbour counts.

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// Labels `image` with `connected` (stored in it) and keeps as 1 every blob that has a pixel
// where the mask is non-zero; everything else becomes 0. The image times the mask (wrapping in
// the pixel type) is read as labels, so a mask value other than 0 and 1 either marks another blob
// or fails with "index error, probably cause mask image is not binary ??" (the image then holds
// its labels). The image as its own mask leaves it untouched.
template <class T>
void BlobAnd(IntImage<T>& image, const IntImage<T>& mask, Connected connected);

// The same on an image already labelled: hit labels keep their values, everything else becomes
// 0; the labels are not renumbered and the connectivity is not read. A product outside
// 0 ... the largest pixel value is the index error, and the image stays as it was.
template <class T>
void LabelAnd(IntImage<T>& image, const IntImage<T>& mask);

// dest gets src's size and, for a 0/1 source, the number of object pixels among the 8
// (EightConnected) or 4 neighbours of every object pixel, 0 elsewhere. Outside the image the
// nearest edge pixel repeats, so it counts as a neighbour. For other values:
// (10 s + sum of neighbours - 10) s in the pixel type's wrapping arithmetic.
template <class T>
void NrOfNeighbours(const IntImage<T>& src, IntImage<T>& dest, Connected connected);

}  // namespace QZ_Korvcore_V3
