/*
 * Draws a reduced copy of the whole source, then pastes ever smaller centred frames over it, each
 * cut from the source's middle and zoomed less strongly than the one before. Each level runs cut,
 * zoom, insert in that order, and later frames cover the middle of earlier ones. The two scratch
 * images are reused from level to level.
 */
#include "ops/geometry/overview.h"

#include <algorithm>
#include <cstdint>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "core/image_classes.h"
#include "core/xy_coord.h"
#include "ops/geometry/roi_insert.h"
#include "ops/geometry/zoom.h"

namespace QZ_Korvcore_V3 {

template <class T>
void HawkEye(const NumImage<T>& src, NumImage<T>& dest, const HeightWidth& size, int nrLevels) {
    static constexpr const char* kName = "HawkEye";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr())
        return RaiseOrDefer(kName, "src and dest are the same image");
    const std::int32_t srcHeight = src.GetHeight(), srcWidth = src.GetWidth();
    std::int32_t h = size.height, w = size.width;
    // A source 600 wide and 400 high with h = 100 gives w = 100 * 1.5 = 150.
    if (w == 0) w = TruncToInt32(static_cast<float>(h) * (static_cast<float>(srcWidth) / static_cast<float>(srcHeight)));
    if (h > srcHeight || w > srcWidth) return RaiseOrDefer(kName, "size dest image must be <= size src image");

    dest.Resize(HeightWidth(h, w));
    Zoom(src, dest, static_cast<double>(w) / srcWidth, static_cast<double>(h) / srcHeight);
    const int n = nrLevels;
    if (n < 2 || !dest.IsInitialised()) return;
    // With more levels than the source has rows or columns, the last level's rectangle comes out
    // empty and its cut fails whatever came before; refuse at once instead of drawing frames that
    // cannot survive.
    if (n > std::max(srcHeight, srcWidth) + 2) return RaiseOrDefer("ROI", "height or width <= 0");

    h = dest.GetHeight();
    w = dest.GetWidth();
    const float sx = static_cast<float>(w) / static_cast<float>(srcWidth);
    const float sy = static_cast<float>(h) / static_cast<float>(srcHeight);
    // The scale climbs in n - 1 equal steps from the overview's to 1: with sx = 0.25 and n = 4, dx
    // is 0.25 and levels 2 to 4 use 0.5, 0.75 and 1.
    const float dx = (1.0f - sx) / static_cast<float>(n - 1);
    const float dy = (1.0f - sy) / static_cast<float>(n - 1);
    float fx = sx + dx, fy = sy + dy;
    const std::int32_t cx = TruncToInt32(srcWidth * 0.5 + 0.5);
    const std::int32_t cy = TruncToInt32(srcHeight * 0.5 + 0.5);

    NumImage<T> cut, zoomed;
    for (int i = 2; i <= n; ++i, fx += dx, fy += dy) {
        // c is the frame's share of dest and e its margin on each side, so c + 2e = 1 keeps it
        // centred: n = 4, i = 2 gives 0.75 and 0.125.
        const auto c = static_cast<float>(1.0 - static_cast<double>(2 * static_cast<std::int64_t>(i - 1)) / (2.0 * n));
        const auto e = static_cast<float>(static_cast<double>(i - 1) / (2.0 * n));
        // Dividing by the scale makes the zoomed cut fill its frame: w = 100, c = 0.75 and fx =
        // 0.5 cut 150 source columns, which shrink to 75.
        const std::int32_t rw = TruncToInt32(static_cast<float>(w) * c * (1.0f / fx));
        const std::int32_t rh = TruncToInt32(static_cast<float>(h) * c * (1.0f / fy));
        const std::int32_t left = cx - rw / 2, top = cy - rh / 2;
        // A cut that reaches the source's first row or column is skipped; the scales still advance
        // for the next level.
        if (left <= 0 || top <= 0) continue;
        ROI(src, cut, XYCoord{left, top}, HeightWidth(rh, rw));
        if (DeferredErrorPending()) return;
        const XYCoord at{TruncToInt32(static_cast<float>(w) * e), TruncToInt32(static_cast<float>(h) * e)};
        // The last level's scale is 1 up to rounding, so its cut goes in unzoomed.
        if (static_cast<double>(1.0f - fx) > 0.01) {
            Zoom(cut, zoomed, fx, fy);
            if (DeferredErrorPending()) return;
            Insert(dest, zoomed, at);
        } else {
            Insert(dest, cut, at);
        }
    }
}

#define KORV_INSTANTIATE(T) template void HawkEye(const NumImage<T>&, NumImage<T>&, const HeightWidth&, int);
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
