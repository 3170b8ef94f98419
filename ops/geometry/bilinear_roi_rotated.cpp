// The rotated region of interest of the ordinal images: the turn interpolates as asked.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/base/error.h"
#include "core/base/numeric_cast.h"
#include "core/image_classes.h"
#include "core/image_size.h"
#include "core/pixel_type_lists.h"
#include "ops/geometry/bilinear.h"
#include "ops/geometry/roi_insert.h"

namespace QZ_Korvcore_V3 {

namespace {
std::int32_t SideLengthOf(const XYCoord& a, const XYCoord& b) {
    const double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
    return TruncToInt32(std::ceil(std::sqrt(dx * dx + dy * dy)));
}

// A 64-bit corner or size handed to ROI, which refuses what lies outside the 32-bit range with
// the same words it has for the values that fit.
std::int32_t RoiValueOf(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -1, std::numeric_limits<std::int32_t>::max()));
}
}  // namespace

template <class T>
void ROIR(const NumImage<T>& src, NumImage<T>& dest, const XYCoord& middle, const XYCoord& endpoint1,
          const XYCoord& endpoint2, Orientation orientation, PixelInterpolation interpolation, int border) {
    static constexpr const char* kName = "ROIR";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr())
        return RaiseOrDefer(kName, "src and dest are the same image");
    if (!src.IsInImage(middle)) return RaiseOrDefer(kName, "middle pixel outsite of image");
    if (!src.IsInImage(endpoint1)) return RaiseOrDefer(kName, "endpoint1 outsite of image");
    if (!src.IsInImage(endpoint2)) return RaiseOrDefer(kName, "endpoint2 outsite of image");

    const std::int32_t len1 = SideLengthOf(middle, endpoint1), len2 = SideLengthOf(middle, endpoint2);
    const bool firstIsWidth = orientation == Orientation::Portrait ? len1 <= len2 : len1 >= len2;
    const XYCoord& chosen = firstIsWidth ? endpoint1 : endpoint2;
    const std::int64_t widthLen = firstIsWidth ? len1 : len2, heightLen = firstIsWidth ? len2 : len1;
    const double t = std::atan2(static_cast<double>(chosen.y) - middle.y, static_cast<double>(chosen.x) - middle.x);

    // A frame of zero pixels as wide as the longest side or the border gives the turn room.
    const std::int64_t margin = std::max<std::int64_t>({len1, len2, border});
    const std::int64_t framedHeight = src.GetHeight() + 2 * margin, framedWidth = src.GetWidth() + 2 * margin;
    if (!ImageSizeAllowed(framedHeight, framedWidth, sizeof(T)))
        return RaiseOrDefer(kName, ImageTooLargeMessage(framedHeight, framedWidth));
    const auto m32 = static_cast<std::int32_t>(margin);
    NumImage<T> framed(static_cast<std::int32_t>(framedHeight), static_cast<std::int32_t>(framedWidth));
    if (!framed.IsInitialised()) return;  // allocation failure, already reported
    Insert(framed, src, XYCoord{m32, m32});

    const XYCoord m{middle.x + m32, middle.y + m32};
    NumImage<T> turned;
    Rotate(framed, turned, m, -t, T{}, interpolation);
    if (!turned.IsInitialised()) return;

    // Where the endpoints lie after the turn; never negative, so truncation is the floor.
    const double c = std::cos(-t), s = std::sin(-t);
    auto moved = [&](const XYCoord& e) {
        const double dx = static_cast<double>(e.x) - middle.x, dy = static_cast<double>(e.y) - middle.y;
        return XYCoord{TruncToInt32(dx * c - dy * s + m.x + 0.5), TruncToInt32(dx * s + dy * c + m.y + 0.5)};
    };
    const XYCoord e1 = moved(endpoint1), e2 = moved(endpoint2);
    const std::int64_t left = std::int64_t{std::min({m.x, e1.x, e2.x})} - border;
    const std::int64_t top = std::int64_t{std::min({m.y, e1.y, e2.y})} - border;
    const std::int64_t height = heightLen + 2 * std::int64_t{border}, width = widthLen + 2 * std::int64_t{border};
    ROI(turned, dest, XYCoord{RoiValueOf(left), RoiValueOf(top)},
        HeightWidth(RoiValueOf(std::max<std::int64_t>(height, 0)), RoiValueOf(std::max<std::int64_t>(width, 0))));
}

#define KORV_INSTANTIATE(T)                                                                                  \
    template void ROIR(const NumImage<T>&, NumImage<T>&, const XYCoord&, const XYCoord&, const XYCoord&,     \
                       Orientation, PixelInterpolation, int);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
