#include "ops/ordinal/powers.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/ordinal/powers.cpp"
#include <hwy/foreach_target.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "core/pixel_type_lists.h"
#include "ops/ordinal/pixel_loops.h"

#include "ops/ordinal/pixel_loops-inl.h"

#if HWY_ONCE
#include "ops/ordinal/kept_tables.h"
#include "ops/ordinal/remembered_values.h"

namespace QZ_Korvcore_V3 {

using namespace ordinal_detail;

namespace {
template <class T>
T PowerOf(T x, T y) {
    return NumericCast<T>(std::pow(static_cast<double>(x), static_cast<double>(y)));
}
}  // namespace

template <class T>
void Pow(OrdImage<T>& imageX, const OrdImage<T>& imageY) {
    static constexpr const char* kName = "Pow";
    if (!imageX.IsInitialised()) return RaiseOrDefer(kName, "imageX is not initialised");
    if (!imageY.IsInitialised()) return RaiseOrDefer(kName, "imageY is not initialised");
    if (!imageX.SameHeightWidth(imageY))
        return RaiseOrDefer(kName, "imageX and imageY should be of the same height and width");
    // Every pixel reads and writes only itself, so imageY may share imageX's buffer.
    const auto n = static_cast<std::int32_t>(imageX.NrPixels());
    T* x = imageX.GetFirstPixelPtr();
    const T* y = imageY.GetFirstPixelPtr();
    ParallelFor(UseParallel(OpCode::Pow, n), n, [=](std::int64_t i) { x[i] = PowerOf(x[i], y[i]); });
}

template <class T>
void PowPixel(OrdImage<T>& image, T value) {
    if (!image.IsInitialised()) return RaiseOrDefer("PowPixel", "image is not initialised");
    const auto power = [=](T v) { return PowerOf(v, value); };
    if constexpr (std::is_integral_v<T> && sizeof(T) <= 2) {
        // A power per value costs more than a look-up pass over a small image: the table of
        // every value is kept for the next call with the same exponent. A 16-bit image smaller
        // than a few times its table goes pixel by pixel.
        if (sizeof(T) == 2 && image.NrPixels() < 4 * 65536) return MapPixels(OpCode::PowPixel, image, power);
        static KeptTable<T> kept;
        using U = std::make_unsigned_t<T>;
        const TableKey key{static_cast<U>(value), 0, 0};
        MapKeptValueRange(OpCode::PowPixel, image, std::numeric_limits<T>::lowest(), std::numeric_limits<T>::max(),
                          kept, key, power);
    } else {
        MapRememberedValues(OpCode::PowPixel, image, power);
    }
}

std::int32_t PowerOf2(std::int32_t n) {
    // 2n in 64 bits, so a huge n gives an infinite power rather than a wrapped exponent.
    const double d = std::pow(2.0, static_cast<double>(2 * static_cast<std::int64_t>(n)));
    const std::int32_t i = TruncToInt32(d);
    const float f = std::sqrt(static_cast<float>(i));
    return TruncToInt32(f);
}

#define KORV_INSTANTIATE(T)                                      \
    template void Pow(OrdImage<T>&, const OrdImage<T>&);         \
    template void PowPixel(OrdImage<T>&, T);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
