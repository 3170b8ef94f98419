#include "ops/ordinal/point_operations.h"

#include <cstdint>
#include <type_traits>

#include "core/base/numeric_cast.h"
#include "core/base/parallel_loop.h"
#include "core/pixel_type_lists.h"
#include "ops/ordinal/min_max_pixel.h"
#include "parallel/mcp_calib.h"

namespace QZ_Korvcore_V3 {

namespace {
// Differences of pixel values: exact for the integer types (64 bits, so no Int32Image span can
// overflow), in the pixel's own precision for float and double.
template <class T>
using Difference = std::conditional_t<std::is_integral_v<T>, std::int64_t, T>;
}  // namespace

template <class T>
void ClipPixelValue(OrdImage<T>& image, T low, T high) {
    if (!image.IsInitialised()) return RaiseOrDefer("ClipPixelValue", "image is not initialised");
    const auto n = static_cast<std::int32_t>(image.NrPixels());
    T* pixels = image.GetFirstPixelPtr();
    ParallelFor(UseParallel(OpCode::ClipPixelValue, n), n, [=](std::int64_t i) {
        T& v = pixels[i];
        if (v < low) v = low;
        else if (v > high) v = high;
    });
}

template <class T>
void ContrastStretch(OrdImage<T>& image, T low, T high) {
    if (!image.IsInitialised()) return RaiseOrDefer("ContrastStretch", "image is not initialised");
    T min, max;
    MinMaxPixel(image, min, max);
    if (min == max) return;

    using D = Difference<T>;
    const double scale = static_cast<double>(static_cast<D>(static_cast<D>(high) - static_cast<D>(low))) /
                         static_cast<double>(static_cast<D>(static_cast<D>(max) - static_cast<D>(min)));
    const double offset = static_cast<double>(low);
    const auto n = static_cast<std::int32_t>(image.NrPixels());
    T* pixels = image.GetFirstPixelPtr();
    ParallelFor(UseParallel(OpCode::ContrastStretch, n), n, [=](std::int64_t i) {
        const D d = static_cast<D>(static_cast<D>(pixels[i]) - static_cast<D>(min));
        pixels[i] = NumericCast<T>(static_cast<double>(d) * scale + offset);
    });
}

#define KORV_INSTANTIATE(T)                              \
    template void ClipPixelValue(OrdImage<T>&, T, T);    \
    template void ContrastStretch(OrdImage<T>&, T, T);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
