#pragma once
// Holes of the blobs of a binary image: background regions that do not reach the image border.

#include <cstdint>

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// The image becomes 1 on its holes and 0 elsewhere (object pixels included); returns the
// number of holes. The background is split into regions with `connected` (8-neighbourhood for
// EightConnected, 4 otherwise); a region touching the border in one pixel is outside. The hole
// count is bounded by the labels of the pixel type (the labelling's overflow error, the image
// unchanged). The image's connectivity setting is kept.
template <class T>
std::int32_t FindHoles(IntImage<T>& image, Connected connected);

// Sets the hole pixels to 1 and keeps every other pixel; returns the number of holes.
template <class T>
std::int32_t FillHoles(IntImage<T>& image, Connected connected);

}  // namespace QZ_Korvcore_V3
