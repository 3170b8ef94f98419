#pragma once
// Connected-component labelling of the four integer image types, in place: background 0, blobs
// 1 ... n in the raster order of their first pixels. Every non-zero pixel is an object pixel.

#include <cstdint>

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// Labels the blobs (8-neighbourhood for EightConnected, 4-neighbourhood otherwise), stores
// `connected` in the image and returns the number of blobs. Tall images are cut into one strip
// per thread; the labels never depend on the path or the thread count. Candidate labels are
// pixel values, so an image whose scan needs more than the type's largest value (or, on the
// strip path, more than that value divided by the number of strips in one strip) is refused
// with "too many candidate components, advice: use Int16 or Int32Image".
template <class T>
std::int32_t LabelBlobs(IntImage<T>& image, Connected connected);

// The same on the calling thread alone, always one strip.
template <class T>
std::int32_t LabelBlobsSerial(IntImage<T>& image, Connected connected);

// The count LabelBlobs gives, with the same refusals, without writing the final labels: the
// object pixels keep non-zero working values and the background stays 0.
template <class T>
std::int32_t CountBlobs(IntImage<T>& image, Connected connected);

}  // namespace QZ_Korvcore_V3
