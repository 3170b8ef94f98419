/*
 * Gives each marked inner pixel the mean of its unmarked neighbours in a single pass from src to
 * dest, while a separate strip copy supplies the one-pixel border that the pass never reaches.
 */
#include "ops/filters/interpolate_marked.h"

#include <cstdint>
#include <type_traits>

#include "base/error.h"
#include "core/pixel_type_lists.h"
#include "ops/borders_draw/fix_edges.h"

namespace QZ_Korvcore_V3 {

template <class T>
void InterpolateAtSpecificPixel(const NumImage<T>& src, NumImage<T>& dest, T value) {
    static constexpr const char* kName = "InterpolateAtSpecificPixel";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr()) return RaiseOrDefer(kName, "src and dest are the same image");
    dest.Resize(src.GetHeightWidth());
    if (!dest.IsInitialised()) return;
    FixEdgeStrips(src, dest, EdgeCopy, 1, 1, 1, 1);
    if (DeferredErrorPending()) return;

    using Sum = std::conditional_t<std::is_floating_point_v<T>, T, std::int64_t>;
    const std::int64_t h = src.GetHeight(), w = src.GetWidth();
    // These offsets need no bounds test because the loops stay one pixel inside: with w = 5 the
    // first pixel visited is index 6, and its neighbours run from 0 to 12.
    const std::int64_t neighbours[8] = {-w - 1, -w, -w + 1, -1, 1, w - 1, w, w + 1};
    const T* from = src.GetFirstPixelPtr();
    T* to = dest.GetFirstPixelPtr();
    for (std::int64_t y = 1; y < h - 1; ++y) {
        for (std::int64_t x = 1; x < w - 1; ++x) {
            const std::int64_t i = y * w + x;
            const T p = from[i];
            // A NaN value differs from everything, itself included, so it marks nothing and the
            // inner pixels are simply copied.
            if (p != value) {
                to[i] = p;
                continue;
            }
            Sum sum{};
            int n = 0;
            for (const std::int64_t offset : neighbours) {
                const T q = from[i + offset];
                if (q == value) continue;
                sum += static_cast<Sum>(q);
                ++n;
            }
            // The zero test keeps an empty count out of the division; for an integer type,
            // neighbours -3 and -4 give -7 / 2 = -3.
            to[i] = n == 0 ? value : static_cast<T>(sum / static_cast<Sum>(n));
        }
    }
}

#define KORV_INSTANTIATE(T) template void InterpolateAtSpecificPixel(const NumImage<T>&, NumImage<T>&, T);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
