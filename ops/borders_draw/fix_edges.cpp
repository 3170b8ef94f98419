/*
 * Settles the edge strips of a result: copies them from the source, zeroes them, cuts them off or
 * grows the image by them. FixEdges does the whole job on dest, leaving the cut to ROI and the
 * growth to ExtendBorder, and sizes dest itself before strips are written. FixEdgeStrips only
 * completes a dest that the caller has already sized. Both pass WidthsInside first, whose bounds
 * keep the offsets computed in Strips within an image of src's size.
 */
#include "ops/borders_draw/fix_edges.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/error.h"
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
    // The corners belong to a row strip and a column strip, so they are written twice with the
    // same result. A negative bottom must not get through: -2 would start two rows past the end
    // with a count of -2.
    rowStrip(0, top);
    if (bottom > 0) rowStrip(height - bottom, bottom);
    for (std::int64_t i = 0; i < left; ++i)
        for (std::int64_t r = 0; r < height; ++r) pixel(r * width + i);
    // Counts inwards from the last column: with width 10 and right 2, columns 9 and then 8. A
    // negative right runs no pass.
    for (std::int64_t i = 0; i < right; ++i)
        for (std::int64_t r = 0; r < height; ++r) pixel(r * width + width - 1 - i);
}

// Capping the upper end is enough: WidthsInside has ensured bottom < height and right < width, so
// the difference cannot fall below the 32-bit range, while a very negative bottom or right can
// push it above.
std::int32_t HeldSize(std::int64_t v) { return static_cast<std::int32_t>(std::min<std::int64_t>(v, INT32_MAX)); }

// The width refusal both steps share; strips wider than the image are refused where `wide` asks.
bool WidthsInside(std::int32_t height, std::int32_t width, int top, int bottom, int left, int right, bool wide) {
    // The comma yields false even when the error is deferred rather than thrown, so callers stop
    // either way.
    if (top < 0 || bottom >= height || left < 0 || right >= width) return RaiseOrDefer(kName, kOutside), false;
    // Equality passes here, unlike for bottom and right: with height 10, a top of 10 covers every
    // row and 11 is refused.
    if (wide && (top > height || left > width)) return RaiseOrDefer(kName, kOutside), false;
    return true;
}

// Writes the strips of dest (src's size) for EdgeCopy or EdgeZero; false for any other edge.
template <class T>
bool WriteStrips(const NumImage<T>& src, NumImage<T>& dest, FixEdge edge, int top, int bottom, int left, int right) {
    const std::int64_t height = src.GetHeight(), width = src.GetWidth();
    const T* from = src.GetFirstPixelPtr();
    T* to = dest.GetFirstPixelPtr();
    if (edge == EdgeCopy) {
        Strips<T>(
            height, width, top, bottom, left, right,
            [&](std::int64_t row, std::int64_t rows) {
                std::copy_n(from + row * width, rows * width, to + row * width);
            },
            [&](std::int64_t i) { to[i] = from[i]; });
        return true;
    }
    if (edge == EdgeZero) {
        // Every byte of the pixel 0.
        Strips<T>(
            height, width, top, bottom, left, right,
            [&](std::int64_t row, std::int64_t rows) {
                std::memset(static_cast<void*>(to + row * width), 0,
                            static_cast<std::size_t>(rows * width) * sizeof(T));
            },
            [&](std::int64_t i) { std::memset(static_cast<void*>(to + i), 0, sizeof(T)); });
        return true;
    }
    return false;
}

int HeldWidth(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); }
}  // namespace

template <class T>
void FixEdges(const NumImage<T>& src, NumImage<T>& dest, FixEdge edge, int top, int bottom, int left, int right) {
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr())
        return RaiseOrDefer(kName, "src and dest are the same image");
    const std::int32_t height = src.GetHeight(), width = src.GetWidth();
    // Strips must stay inside both images.
    if (!WidthsInside(height, width, top, bottom, left, right, edge == EdgeCopy || edge == EdgeZero)) return;

    if (edge == EdgeRemove) {
        // A negative bottom or right asks for more than src holds; ROI clips it.
        const HeightWidth inner(HeldSize(std::int64_t{height} - top - bottom),
                                HeldSize(std::int64_t{width} - left - right));
        return ROI(src, dest, XYCoord{left, top}, inner);
    }
    // ExtendBorder takes right before bottom, unlike the order used here.
    if (edge == EdgeExtend) return ExtendBorder(src, dest, top, left, right, bottom);

    // Must precede WriteStrips, which fetches dest's pixel pointer and uses src's row stride for
    // both images.
    dest.Resize(src.GetHeightWidth());
    if (!dest.IsInitialised()) return;  // allocation failure, already reported
    if (!WriteStrips(src, dest, edge, top, bottom, left, right)) RaiseOrDefer(kName, "Invalid operand edge");
}

template <class T>
void FixEdgeStrips(const NumImage<T>& src, NumImage<T>& dest, FixEdge edge, int top, int bottom, int left,
                   int right) {
    const std::int32_t height = src.GetHeight(), width = src.GetWidth();
    if (!WidthsInside(height, width, top, bottom, left, right, true)) return;
    if (edge == EdgeRemove) {
        if (std::int64_t{height} - top - bottom <= 0 || std::int64_t{width} - left - right <= 0)
            return RaiseOrDefer("ROI", "height or width <= 0");
        // Reached when a negative right hides the overlap: width 10, left 10 and right -1 leave an
        // inner width of 1, yet the region would start at column 10.
        if (left >= width || top >= height) return RaiseOrDefer("ROI", "topLeft outside image");
        return;
    }
    if (!WriteStrips(src, dest, edge, top, bottom, left, right)) RaiseOrDefer(kName, "Invalid operand edge");
}

template <class T>
void FixEdgeStrips(const NumImage<T>& src, NumImage<T>& dest, FixEdge edge, const MaskBase& mask) {
    // Computed in 64 bits, then clamped, so extreme origins cannot wrap. A mask 4 wide with orgX 1
    // gives left 1 and right 2.
    FixEdgeStrips(src, dest, edge, mask.orgY, HeldWidth(std::int64_t{mask.height} - mask.orgY - 1), mask.orgX,
                  HeldWidth(std::int64_t{mask.width} - mask.orgX - 1));
}

#define KORV_INSTANTIATE(T)                                                                       \
    template void FixEdges(const NumImage<T>&, NumImage<T>&, FixEdge, int, int, int, int);               \
    template void FixEdgeStrips(const NumImage<T>&, NumImage<T>&, FixEdge, int, int, int, int);          \
    template void FixEdgeStrips(const NumImage<T>&, NumImage<T>&, FixEdge, const MaskBase&);
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
