#include "ops/ordinal/point_operations.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "core/base/error.h"
#include "core/base/cast_kernel.h"
#include "core/pixel_type_lists.h"
#include "ops/ordinal/min_max_pixel.h"
#include "ops/ordinal/pixel_loops.h"
#include "ops/ordinal/stretch_rule.h"

namespace QZ_Korvcore_V3 {

using namespace ordinal_detail;

namespace {
// Differences of pixel values: exact for the integer types (64 bits, so no Int32Image span can
// overflow), in the pixel's own precision for float and double.
template <class T>
using Difference = std::conditional_t<std::is_integral_v<T>, std::int64_t, T>;

template <class T>
double DifferenceOf(T a, T b) {
    using D = Difference<T>;
    return static_cast<double>(static_cast<D>(static_cast<D>(a) - static_cast<D>(b)));
}
}  // namespace

template <class T>
void Abs(OrdImage<T>& image) {
    if (!image.IsInitialised()) return RaiseOrDefer("Abs", "image is not initialised");
    if constexpr (std::is_unsigned_v<T>) {
        return;  // every pixel is its own absolute value
    } else if constexpr (std::is_integral_v<T>) {
        MapPixels(OpCode::Abs, image, [](T v) { return v < 0 ? WrapSub(T(0), v) : v; });
    } else {
        MapPixels(OpCode::Abs, image, [](T v) { return std::fabs(v); });
    }
}

template <class T>
void ClipPixelValue(OrdImage<T>& image, T low, T high) {
    if (!image.IsInitialised()) return RaiseOrDefer("ClipPixelValue", "image is not initialised");
    // Two selects rather than nested branches, so the loop runs in vector lanes; the same
    // result: below low gives low, else above high gives high.
    MapPixels(OpCode::ClipPixelValue, image, [=](T v) {
        const T r = v > high ? high : v;
        return v < low ? low : r;
    });
}

template <class T>
void ContrastStretch(OrdImage<T>& image, T low, T high) {
    if (!image.IsInitialised()) return RaiseOrDefer("ContrastStretch", "image is not initialised");
    T min, max;
    MinMaxPixel(image, min, max);
    if (min == max) return;

    const StretchRule<T> rule = StretchRule<T>::Of(min, max, low, high);
    const auto stretch = [=](T v) { return rule(v); };
    // Cheap enough in vector lanes; only the 256 byte values are worth a table.
    if constexpr (sizeof(T) == 1) {
        MapValues(OpCode::ContrastStretch, image, stretch);
    } else if constexpr (std::is_integral_v<T> && sizeof(T) == 2) {
        // Every pixel lies in [min, max], so the stretched value lies in low..high up to a
        // rounding, far inside the 32-bit range: the plain conversion gives what the cast rule
        // gives, without its range test.
        const auto base = static_cast<std::int32_t>(min);
        const double scale = rule.scale, offset = rule.offset;
        MapPixels(OpCode::ContrastStretch, image, [=](T v) {
            const double d = static_cast<double>(static_cast<std::int32_t>(v) - base);
            return static_cast<T>(static_cast<std::int32_t>(d * scale + offset));
        });
    } else {
        MapPixels(OpCode::ContrastStretch, image, stretch);
    }
}

template <class T>
void Gamma(OrdImage<T>& image, double gamma) {
    if (!image.IsInitialised()) return RaiseOrDefer("Gamma", "image is not initialised");
    T min, max;
    MinMaxPixel(image, min, max);
    if (min == max) return;

    const double span = DifferenceOf(max, min);
    const double base = static_cast<double>(min);
    MapValues(OpCode::Gamma, image, [=](T v) {
        const double q = DifferenceOf(v, min) / span;
        return CastLane<T>(std::pow(q, gamma) * span + base);
    });
}

template <class T>
void Invert(OrdImage<T>& image) {
    if (!image.IsInitialised()) return RaiseOrDefer("Invert", "image is not initialised");
    T min, max;
    MinMaxPixel(image, min, max);
    if constexpr (std::is_integral_v<T>) {
        // The true result lies within [min, max], so wrap-around arithmetic gives it exactly.
        const T sum = WrapAdd(min, max);
        MapPixels(OpCode::Invert, image, [=](T v) { return WrapSub(sum, v); });
    } else {
        MapPixels(OpCode::Invert, image, [=](T v) { return max - (v - min); });
    }
}

#define KORV_INSTANTIATE(T)                              \
    template void Abs(OrdImage<T>&);                     \
    template void ClipPixelValue(OrdImage<T>&, T, T);    \
    template void ContrastStretch(OrdImage<T>&, T, T);   \
    template void Gamma(OrdImage<T>&, double);           \
    template void Invert(OrdImage<T>&);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
