#pragma once
// The soft trigger: snapshots of ROI 0 one after another until enough pixels of one straight
// line lie within a value range, then until none does; the caller's image keeps the last one.

#include <cstdint>

#include "cameras/camera.h"
#include "core/image_classes.h"
#include "core/xy_coord.h"

namespace QZ_Korvcore_V3 {

// The ordinal form: every snapshot is taken into one temporary ByteImage and converted into
// `image` (ByteImage, Int8Image, Int16Image, Int32Image, FloatImage or DoubleImage), whose
// pixels on the line are compared with low and high in its own type. Phase 1 ends once at least
// minPixels count, phase 2 once none counts, either after a snapshot that takes the count of
// snapshots beyond maxShots; returns that count (at least 2, at most maxShots + 2).
// c1 and c2 must share a row or a column ("[SnapOnSoftTrigger] c1 and c2 should be on a
// horizontal or vertical line", before any snapshot) and lie inside every snapshot
// ("[SnapOnSoftTrigger] c1 and c2 should lie inside the image", before its pixels are read).
template <class Img>
std::int64_t SnapOnSoftTrigger(Camera<ByteImage>& camera, XYCoord c1, XYCoord c2, typename Img::PixelType low,
                               typename Img::PixelType high, int minPixels, Img& image, int maxShots);

// The RGB form: snapshots straight into `image`; a pixel counts when each of its three channels
// lies within the same channels of low and high.
std::int64_t SnapOnSoftTrigger(Camera<RGB888Image>& camera, XYCoord c1, XYCoord c2, RGB888Pixel low,
                               RGB888Pixel high, int minPixels, RGB888Image& image, int maxShots);

}  // namespace QZ_Korvcore_V3
