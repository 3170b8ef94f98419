/*
 * Smooths an image by giving each inner pixel the mean of the flattest of four windows that touch
 * it. Refusals, the one-pixel window and the extending edge mode are settled first; extension runs
 * the same filter again on a framed copy. The main pass then measures the windows in src and
 * writes dest, leaving a frame of width r unwritten. That frame is cut off or filled last,
 * according to the edge mode.
 */
#include "ops/filters/kuwahara_filter.h"

#include <cstdint>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "core/image_classes.h"
#include "core/pixel_type_lists.h"
#include "core/xy_coord.h"
#include "ops/borders_draw/borders.h"
#include "ops/borders_draw/fix_edges.h"
#include "ops/geometry/roi_insert.h"

namespace QZ_Korvcore_V3 {

namespace {
// Integer windows sum and measure their range in 64 bits, so neither can overflow.
template <class T>
using Wide = std::conditional_t<std::is_floating_point_v<T>, T, std::int64_t>;

template <class T>
struct Window {
    Wide<T> sum{};
    Wide<T> range{};
};

// The window whose top-left pixel is `topLeft`, d x d pixels, row by row.
template <class T>
Window<T> Measure(const T* topLeft, std::int32_t d, std::int32_t width) {
    Wide<T> sum{};
    T largest = *topLeft, smallest = *topLeft;
    for (std::int32_t y = 0; y < d; ++y) {
        const T* row = topLeft + static_cast<std::int64_t>(y) * width;
        for (std::int32_t x = 0; x < d; ++x) {
            const T v = row[x];
            sum += static_cast<Wide<T>>(v);
            if (v > largest) largest = v;
            if (v < smallest) smallest = v;
        }
    }
    return {sum, static_cast<Wide<T>>(static_cast<Wide<T>>(largest) - static_cast<Wide<T>>(smallest))};
}

// Connectivity is carried over only when both images turn out to be IntImage at run time, hence
// the casts on both sides.
template <class T>
void CopyWithSettings(const NumImage<T>& src, NumImage<T>& dest) {
    dest = src;
    if constexpr (std::is_integral_v<T>) {
        auto* intDest = dynamic_cast<IntImage<T>*>(&dest);
        auto* intSrc = dynamic_cast<const IntImage<T>*>(&src);
        if (intDest && intSrc) intDest->SetConnected(intSrc->GetConnected());
    }
}
}  // namespace

template <class T>
void KuwaharaFilter(const NumImage<T>& src, NumImage<T>& dest, KuwaharaRadius<T> radius, FixEdge edge) {
    static constexpr const char* kName = "KuwaharaFilter";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr()) return RaiseOrDefer(kName, "src and dest are the same image");
    // A real radius of 2.4 becomes 2.9 and d = 2, while 2.5 gives d = 3; 0.4 ends at d = 0 and is
    // refused.
    const std::int32_t d = TruncToInt32(static_cast<double>(radius) + 0.5);
    if (d < 1) return RaiseOrDefer(kName, "radius must be >= 1");
    // Each window would be the pixel itself. This return comes before the edge mode is looked at,
    // so EdgeRemove trims nothing here.
    if (d == 1) return CopyWithSettings(src, dest);

    const std::int32_t r = d - 1;
    // The frame adds r on each side and EdgeRemove takes it off again, so dest ends with src's
    // size. The inner call goes no deeper, since its mode is no longer EdgeExtend.
    if (edge == EdgeExtend) {
        NumImage<T> framed;
        ExtendBorder(src, framed, r, r, r, r);
        if (!framed.IsInitialised()) return;
        KuwaharaFilter(framed, dest, radius, EdgeRemove);
        return;
    }

    const std::int32_t h = src.GetHeight(), w = src.GetWidth();
    dest.Resize(src.GetHeightWidth());
    if (!dest.IsInitialised()) return;
    const T* from = src.GetFirstPixelPtr();
    T* to = dest.GetFirstPixelPtr();
    const Wide<T> cells = static_cast<Wide<T>>(static_cast<std::int64_t>(d) * d);
    // Windows reach r pixels each way, so these bounds keep every read inside src; with h or w at
    // most 2r no pixel is visited.
    for (std::int64_t y = r; y < h - r; ++y) {
        for (std::int64_t x = r; x < w - r; ++x) {
            const T* at = from + y * w + x;
            // With d = 3 and the pixel at row 10, column 10, the upper windows start at row 8, the
            // lower ones at row 10; left ones start at column 8, right ones at column 10.
            const std::int64_t up = -static_cast<std::int64_t>(r) * w;
            const Window<T> windows[4] = {Measure(at + up - r, d, w), Measure(at + up, d, w), Measure(at - r, d, w),
                                          Measure(at, d, w)};
            const Window<T>* chosen = &windows[0];
            for (const Window<T>& next : windows)
                if (next.range < chosen->range) chosen = &next;
            to[y * w + x] = static_cast<T>(chosen->sum / cells);
        }
    }

    if (edge == EdgeRemove) {
        // The cut reads from a full-size copy because dest is also its target.
        const NumImage<T> whole(dest);
        ROI(whole, dest, XYCoord{r, r}, HeightWidth(h - 2 * r, w - 2 * r));
        return;
    }
    FixEdgeStrips(src, dest, edge, r, r, r, r);
}

#define KORV_INSTANTIATE(T) \
    template void KuwaharaFilter(const NumImage<T>&, NumImage<T>&, KuwaharaRadius<T>, FixEdge);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
