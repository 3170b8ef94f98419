#include "ops/ordinal/min_max_pixel.h"

#include <limits>

#include "core/base/parallel_loop.h"
#include "core/pixel_type_lists.h"
#include "parallel/mcp_calib.h"

namespace QZ_Korvcore_V3 {

template <class T>
void MinMaxPixel(const OrdImage<T>& image, T& min, T& max) {
    constexpr T kMinStart = std::numeric_limits<T>::max();
    constexpr T kMaxStart = std::numeric_limits<T>::lowest();
    min = kMinStart;
    max = kMaxStart;
    if (!image.IsInitialised()) return RaiseOrDefer("MinMaxPixel", "image is not initialised");

    const auto n = static_cast<std::int32_t>(image.NrPixels());
    const T* pixels = image.GetFirstPixelPtr();
    ParallelRanges(UseParallel(OpCode::MinMaxPixel, n), n, [&](std::int64_t begin, std::int64_t end) {
        T lo = kMinStart, hi = kMaxStart;
        for (std::int64_t i = begin; i < end; ++i) {
            const T v = pixels[i];
            if (v < lo) lo = v;
            if (v > hi) hi = v;
        }
#pragma omp critical(korv_MinMaxPixel)
        {
            if (lo < min) min = lo;
            if (hi > max) max = hi;
        }
    });
}

#define KORV_INSTANTIATE(T) template void MinMaxPixel(const OrdImage<T>&, T&, T&);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
