#include "ops/blob_analysis/blob_separation.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "base/error.h"
#include "ops/blobs/distance_transform.h"
#include "ops/ordinal/image_statistics.h"
#include "ops/ordinal/thresholds.h"
#include "ops/watershed/watershed.h"

namespace QZ_Korvcore_V3 {

namespace {
// The watershed bounds in the pixel type. Products beyond the type's range are held at its
// largest value: the first level then still lies above every distance value, and a core limit
// above it is refused by the watershed instead of wrapping to a meaningless level.
template <class T>
T HeldProduct(std::int64_t factor, std::int64_t value) {
    return static_cast<T>(std::min<std::int64_t>(factor * value, std::numeric_limits<T>::max()));
}
}  // namespace

template <class T>
void SeparateBlobs(const IntImage<T>& src, IntImage<T>& dest, int size) {
    static constexpr const char* kName = "SeparateBlobs";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    if (size < 1) return RaiseOrDefer(kName, "size must be >= 1");
    // About ten times the distance in pixels; the watershed reads this copy, so dest may be src.
    IntImage<T> distances(src);
    EuclideanDistanceT(distances, EDTMask::EDTMask3x3, EDTScale::NoScaleEDT, 10.0, 1.0);
    const T largest = MaxPixel(distances);
    Watershed(distances, dest, HeldProduct<T>(10, largest), T(1), HeldProduct<T>(5, size), 0);
    ThresholdSimple(dest, T(1), ObjectBrightness::BrightObject);
}

template void SeparateBlobs(const IntImage<short>&, IntImage<short>&, int);
template void SeparateBlobs(const IntImage<int>&, IntImage<int>&, int);

}  // namespace QZ_Korvcore_V3
