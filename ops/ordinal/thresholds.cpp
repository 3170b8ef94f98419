#include "ops/ordinal/thresholds.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/ordinal/thresholds.cpp"
#include <hwy/foreach_target.h>

#include <limits>

#include "base/error.h"
#include "core/pixel_type_lists.h"
#include "ops/ordinal/image_statistics.h"
#include "ops/ordinal/pixel_extremes.h"
#include "ops/ordinal/pixel_loops.h"

#include "ops/ordinal/pixel_loops-inl.h"

#if HWY_ONCE
namespace QZ_Korvcore_V3 {

using namespace ordinal_detail;

// Each form and brightness is chosen once, before its loop; the per-pixel rule is one or two
// comparisons whose truth value is the stored 1 or 0. The operation codes follow the calibration
// table: the bright forms share Threshold's entry.

template <class T>
void Threshold(OrdImage<T>& image, T low, T high) {
    if (!image.IsInitialised()) return RaiseOrDefer("Threshold", "image is not initialised");
    if (low <= high)
        MapPixels(OpCode::Threshold, image, [=](T v) { return static_cast<T>((low <= v) & (v <= high)); });
    else if (high < low)
        MapPixels(OpCode::Threshold, image, [=](T v) { return static_cast<T>((v >= low) | (v <= high)); });
    else  // a NaN bound: no pixel is selected, whichever side the other bound is on
        MapPixels(OpCode::Threshold, image, [](T) { return T(0); });
}

template <class T>
void ThresholdSimple(OrdImage<T>& image, T threshold, ObjectBrightness brightness) {
    if (!image.IsInitialised()) return RaiseOrDefer("ThresholdSimple", "image is not initialised");
    if (brightness == ObjectBrightness::BrightObject)
        MapPixels(OpCode::Threshold, image, [=](T v) { return static_cast<T>(v >= threshold); });
    else
        MapPixels(OpCode::ThresholdSimple, image, [=](T v) { return static_cast<T>(v <= threshold); });
}

template <class T>
void ThresholdLocal(OrdImage<T>& image, const OrdImage<T>& mask, ObjectBrightness brightness) {
    static constexpr const char* kName = "ThresholdLocal";
    if (!image.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    // A refused mask is never read, also when the error is only recorded.
    if (!mask.IsInitialised()) return RaiseOrDefer(kName, "mask is not initialised");
    if (!image.SameHeightWidth(mask)) return RaiseOrDefer(kName, "height and/or width of image and mask are different");
    if (brightness == ObjectBrightness::BrightObject)
        CombinePixels(OpCode::Threshold, image, mask, [](T v, T m) { return static_cast<T>(v >= m); });
    else
        CombinePixels(OpCode::ThresholdLocal, image, mask, [](T v, T m) { return static_cast<T>(v <= m); });
}

namespace {
// The image thresholded on the value that find(image) gives. An image refused inside a parallel
// region answers start, the value the search begins with, and is not touched.
template <class T, class Find>
T ThresholdOnFound(OrdImage<T>& image, const char* name, T start, Find find) {
    if (!image.IsInitialised()) {
        RaiseOrDefer(name, "image is not initialised");
        return start;
    }
    const T v = find(image);
    Threshold(image, v, v);
    return v;
}
}  // namespace

template <class T>
T ThresholdOnHighest(OrdImage<T>& image) {
    return ThresholdOnFound(image, "ThresholdOnHighest", std::numeric_limits<T>::lowest(),
                            [](const OrdImage<T>& im) { return MaxPixel(im); });
}

template <class T>
T ThresholdOnLowest(OrdImage<T>& image) {
    return ThresholdOnFound(image, "ThresholdOnLowest", std::numeric_limits<T>::max(),
                            [](const OrdImage<T>& im) { return MinPixelT(im); });
}

template <class T>
T ThresholdOnLowestButZero(OrdImage<T>& image) {
    return ThresholdOnFound(image, "ThresholdOnLowestButZero", std::numeric_limits<T>::max(),
                            [](const OrdImage<T>& im) { return LowestButZeroPixel(im); });
}

#define KORV_INSTANTIATE(T)                                                            \
    template void Threshold(OrdImage<T>&, T, T);                                       \
    template void ThresholdSimple(OrdImage<T>&, T, ObjectBrightness);                  \
    template void ThresholdLocal(OrdImage<T>&, const OrdImage<T>&, ObjectBrightness);  \
    template T ThresholdOnHighest(OrdImage<T>&);                                       \
    template T ThresholdOnLowest(OrdImage<T>&);                                        \
    template T ThresholdOnLowestButZero(OrdImage<T>&);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
