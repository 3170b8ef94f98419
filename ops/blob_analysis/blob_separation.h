#pragma once
// Splitting blobs that touch through narrow necks: cores are the parts of a blob at least size/2
// pixels from the background; a watershed over the distance values grows them, and the pixels
// where two grown regions meet become background.

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// Int16Image and Int32Image. dest (resized to src's size, may be src) becomes 1 on every grown
// region and 0 elsewhere, so no two regions are 8-adjacent; object pixels no core reaches, and
// the outermost rows and columns, become 0. Errors under "SeparateBlobs": "image is not
// initialised", "size must be >= 1"; the watershed's own errors (among them "coreLimit must be in
// range first .. last" for an image without object pixels) pass through, dest then unchanged.
template <class T>
void SeparateBlobs(const IntImage<T>& src, IntImage<T>& dest, int size);

}  // namespace QZ_Korvcore_V3
