#include "ops/borders_draw/fix_edges.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/base/error.h"
#include "core/xy_coord.h"
#include "ops/borders_draw/borders.h"
#include "ops/geometry/roi_insert.h"

namespace QZ_Korvcore_V3 {

namespace {
constexpr const char* kName = "FixEdges";
constexpr const char* kOutside =
    "upper, lower, left or width outside imagewhen used in mask operation, origin is outside mask";

// The four strips of dest (src's size) take what `rowStrip` and `pixel` give: a row strip as
// whole rows, a column strip walked with the row stride.
template <class T, class Rows, class Pixel>
void Strips(std::int64_t height, std::int64_t width, int top, int bottom, int left, int right, Rows rowStrip,
            Pixel pixel) {
    rowStrip(0, top);
    if (bottom > 0) rowStrip(height - bottom, bottom);
    for (std::int64_t i = 0; i < left; ++i)
        for (std::int64_t r = 0; r < height; ++r) pixel(r * width + i);
    for (std::int64_t i = 0; i < right; ++i)
        for (std::int64_t r = 0; r < height; ++r) pixel(r * width + width - 1 - i);
}

std::int32_t HeldSize(std::int64_t v) { return static_cast<std::int32_t>(std::min<std::int64_t>(v, INT32_MAX)); }
}  // namespace

template <class T>
void FixEdges(const NumImage<T>& src, NumImage<T>& dest, FixEdge edge, int top, int bottom, int left, int right) {
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr())
        return RaiseOrDefer(kName, "src and dest are the same image");
    const std::int32_t height = src.GetHeight(), width = src.GetWidth();
    if (top < 0 || bottom >= height || left < 0 || right >= width) return RaiseOrDefer(kName, kOutside);
    // Strips must stay inside both images.
    if ((edge == EdgeCopy || edge == EdgeZero) && (top > height || left > width)) return RaiseOrDefer(kName, kOutside);

    if (edge == EdgeRemove) {
        // A negative bottom or right asks for more than src holds; ROI clips it.
        const HeightWidth inner(HeldSize(std::int64_t{height} - top - bottom),
                                HeldSize(std::int64_t{width} - left - right));
        return ROI(src, dest, XYCoord{left, top}, inner);
    }
    if (edge == EdgeExtend) return ExtendBorder(src, dest, top, left, right, bottom);

    dest.Resize(src.GetHeightWidth());
    if (!dest.IsInitialised()) return;  // allocation failure, already reported
    const T* from = src.GetFirstPixelPtr();
    T* to = dest.GetFirstPixelPtr();
    if (edge == EdgeCopy) {
        Strips<T>(
            height, width, top, bottom, left, right,
            [&](std::int64_t row, std::int64_t rows) {
                std::copy_n(from + row * width, rows * width, to + row * width);
            },
            [&](std::int64_t i) { to[i] = from[i]; });
    } else if (edge == EdgeZero) {
        // Every byte of the pixel 0.
        Strips<T>(
            height, width, top, bottom, left, right,
            [&](std::int64_t row, std::int64_t rows) {
                std::memset(static_cast<void*>(to + row * width), 0,
                            static_cast<std::size_t>(rows * width) * sizeof(T));
            },
            [&](std::int64_t i) { std::memset(static_cast<void*>(to + i), 0, sizeof(T)); });
    } else {
        RaiseOrDefer(kName, "Invalid operand edge");
    }
}

#define KORV_INSTANTIATE(T) \
    template void FixEdges(const NumImage<T>&, NumImage<T>&, FixEdge, int, int, int, int);
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
