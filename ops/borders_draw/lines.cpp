#include "ops/borders_draw/lines.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/error.h"
#include "ops/borders_draw/clear_first.h"

namespace QZ_Korvcore_V3 {

namespace {
// The pixels of the digital line between two pixels of the image, walked from the end with the
// smaller x (the first when both x are equal), so a line and its reverse set the same pixels;
// one pixel per column when |dx| > |dy|, else one per row. An error term of exactly 0 does not
// step the minor coordinate.
template <class T>
void DrawLine(NumImage<T>& image, XYCoord from, XYCoord to, const T& value) {
    if (to.x < from.x) std::swap(from, to);
    const std::int64_t width = image.GetWidth();
    T* pixels = image.GetFirstPixelPtr();
    const std::int64_t dx = std::int64_t{to.x} - from.x, dy = std::llabs(std::int64_t{to.y} - from.y);
    const std::int64_t rowStep = to.y >= from.y ? width : -width;
    T* p = pixels + std::int64_t{from.y} * width + from.x;
    *p = value;
    if (dx > dy) {
        std::int64_t e = 2 * dy - dx;
        for (std::int64_t i = 0; i < dx; ++i) {
            if (e > 0) {
                p += rowStep;
                e += 2 * (dy - dx);
            } else {
                e += 2 * dy;
            }
            *++p = value;
        }
    } else {
        std::int64_t e = 2 * dx - dy;
        for (std::int64_t i = 0; i < dy; ++i) {
            p += rowStep;
            if (e > 0) {
                ++p;
                e += 2 * (dx - dy);
            } else {
                e += 2 * dx;
            }
            *p = value;
        }
    }
}
}  // namespace

template <class T>
void DrawLines(NumImage<T>& image, const XYLineTab& lines, const T& value, ZeroOrOriginal zeroOrOriginal) {
    static constexpr const char* kName = "DrawLines";
    if (!image.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    ClearFirst(image, zeroOrOriginal);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!image.IsInImage(lines[i].start) || !image.IsInImage(lines[i].end))
            return RaiseOrDefer(kName, "line " + std::to_string(i) + " outside image");
        DrawLine(image, lines[i].start, lines[i].end, value);
    }
}

template <class T>
void DrawPolygon(NumImage<T>& image, const XYCoordTab& coords, const T& value, ZeroOrOriginal zeroOrOriginal) {
    static constexpr const char* kName = "DrawPolygon";
    if (!image.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    ClearFirst(image, zeroOrOriginal);
    if (coords.empty()) return;
    auto outside = [&](const XYCoord& c) { return "coord " + XYCoordToStr(c) + " outside image"; };
    if (!image.IsInImage(coords[0])) return RaiseOrDefer(kName, outside(coords[0]));
    for (std::size_t k = 1; k < coords.size(); ++k) {
        if (!image.IsInImage(coords[k])) return RaiseOrDefer(kName, outside(coords[k]));
        DrawLine(image, coords[k - 1], coords[k], value);
    }
    DrawLine(image, coords.back(), coords[0], value);
}

#define KORV_INSTANTIATE(T)                                                                 \
    template void DrawLines(NumImage<T>&, const XYLineTab&, const T&, ZeroOrOriginal);     \
    template void DrawPolygon(NumImage<T>&, const XYCoordTab&, const T&, ZeroOrOriginal);
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
