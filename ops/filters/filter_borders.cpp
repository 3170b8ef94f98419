/*
 * Computes how far a mask reaches around its origin and uses those four widths for border work on
 * an image. One path builds a larger image whose frame repeats the nearest source pixel; the other
 * leaves the size alone and fills or checks the strips a mask cannot fully cover. Refusals go
 * through RaiseOrDefer and return at once, before any pixel is written.
 */
#include "ops/filters/filter_borders.h"

#include <algorithm>
#include <complex>

#include "core/base/error.h"
#include "core/image_size.h"

namespace QZ_Korvcore_V3 {

// The origin cell itself is not counted: width 4 with orgX 1 gives left 1 and right 2. An origin
// outside the mask yields a negative width, which both functions below refuse.
MaskReach ReachOf(const MaskBase& mask) {
    return {mask.orgY, mask.height - mask.orgY - 1, mask.orgX, mask.width - mask.orgX - 1};
}

template <class T>
void ExtendBorderForMask(const NumImage<T>& src, NumImage<T>& dest, const MaskReach& reach) {
    if (reach.top < 0 || reach.left < 0 || reach.right < 0 || reach.bottom < 0)
        return RaiseOrDefer(Error("[ExtendBorderHW] top, left, right and bottom should be >= 0"));
    // Summed in 64 bits so that the size check sees the true total; the narrowing to 32 bits comes
    // only after it.
    const std::int64_t h = std::int64_t{src.GetHeight()} + reach.top + reach.bottom;
    const std::int64_t w = std::int64_t{src.GetWidth()} + reach.left + reach.right;
    if (!ImageSizeAllowed(h, w, sizeof(T))) return RaiseOrDefer("ExtendBorder", ImageTooLargeMessage(h, w));
    dest.ResizeUninitialised(HeightWidth(static_cast<std::int32_t>(h), static_cast<std::int32_t>(w)));
    if (!dest.IsInitialised()) return;
    const std::int32_t srcH = src.GetHeight(), srcW = src.GetWidth();
    const T* from = src.GetFirstPixelPtr();
    T* to = dest.GetFirstPixelPtr();
    for (std::int64_t y = 0; y < h; ++y) {
        // With reach.top 2 and 3 source rows, y = 0, 1, 2 all read row 0, and y = 5 onwards reads
        // row 2.
        const std::int64_t sy = std::clamp<std::int64_t>(y - reach.top, 0, srcH - 1);
        const T* srcRow = from + sy * srcW;
        T* row = to + y * w;
        std::fill_n(row, reach.left, srcRow[0]);
        std::copy_n(srcRow, srcW, row + reach.left);
        std::fill_n(row + reach.left + srcW, reach.right, srcRow[srcW - 1]);
    }
}

template <class T>
void FixEdgeStrips(const NumImage<T>& src, NumImage<T>& dest, FixEdge edge, const MaskReach& reach) {
    static constexpr const char* kName = "FixEdges";
    const std::int32_t h = src.GetHeight(), w = src.GetWidth();
    // Strips reaching beyond the image are refused too, so nothing is written outside it.
    if (reach.top < 0 || reach.bottom >= h || reach.left < 0 || reach.right >= w || reach.top > h || reach.left > w)
        return RaiseOrDefer(kName,
                            "upper, lower, left or width outside imagewhen used in mask operation, origin is outside mask");
    // Opposite strips can each pass the check above yet meet: height 10 with top 5 and bottom 5
    // leaves 0 rows.
    if (edge == EdgeRemove) {
        // What the region cut would refuse; the filter then writes every pixel of the region.
        if (h - reach.top - reach.bottom <= 0 || w - reach.left - reach.right <= 0)
            return RaiseOrDefer("ROI", "height or width <= 0");
        if (reach.left >= w || reach.top >= h) return RaiseOrDefer("ROI", "topLeft outside image");
        return;
    }
    if (edge != EdgeCopy && edge != EdgeZero) return RaiseOrDefer(kName, "Invalid operand edge");
    const T* from = src.GetFirstPixelPtr();
    T* to = dest.GetFirstPixelPtr();
    // Half-open ranges; dest is indexed with src's width, so both must have the same size.
    auto strip = [&](std::int64_t y0, std::int64_t y1, std::int64_t x0, std::int64_t x1) {
        for (std::int64_t y = y0; y < y1; ++y) {
            if (x1 <= x0) return;
            if (edge == EdgeCopy) std::copy(from + y * w + x0, from + y * w + x1, to + y * w + x0);
            else std::fill(to + y * w + x0, to + y * w + x1, T{});
        }
    };
    // The strips overlap in the corners, where the second write stores the same value again.
    strip(0, reach.top, 0, w);
    strip(h - reach.bottom, h, 0, w);
    strip(0, h, 0, reach.left);
    strip(0, h, w - reach.right, w);
}

// The templates are defined in this source file, so other files can link only to the pixel types
// instantiated here.
#define KORV_INSTANTIATE(T)                                                                 \
    template void ExtendBorderForMask(const NumImage<T>&, NumImage<T>&, const MaskReach&); \
    template void FixEdgeStrips(const NumImage<T>&, NumImage<T>&, FixEdge, const MaskReach&);
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
