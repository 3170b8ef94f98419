#pragma once
// The rotated region of interest, whatever the turn interpolates: the source framed by zero
// pixels, turned about the middle so the reference side lies level, and the rectangle cut out.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "core/image_classes.h"
#include "core/image_size.h"
#include "core/transform_options.h"
#include "ops/geometry/roi_insert.h"

namespace QZ_Korvcore_V3::roi_rotated {

inline std::int32_t SideLength(const XYCoord& a, const XYCoord& b) {
    const double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
    return TruncToInt32(std::ceil(std::sqrt(dx * dx + dy * dy)));
}

// A 64-bit corner or size handed to ROI, which refuses what lies outside the 32-bit range
// with the same words it has for the values that fit.
inline std::int32_t ToRoiValue(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -1, std::numeric_limits<std::int32_t>::max()));
}

// turn(framed, turned, middle, angle) rotates framed about middle into turned.
template <class T, class Turn>
void Cut(const NumImage<T>& src, NumImage<T>& dest, const XYCoord& middle, const XYCoord& endpoint1,
         const XYCoord& endpoint2, Orientation orientation, int border, Turn turn) {
    static constexpr const char* kName = "ROIR";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr())
        return RaiseOrDefer(kName, "src and dest are the same image");
    if (!src.IsInImage(middle)) return RaiseOrDefer(kName, "middle pixel outsite of image");
    if (!src.IsInImage(endpoint1)) return RaiseOrDefer(kName, "endpoint1 outsite of image");
    if (!src.IsInImage(endpoint2)) return RaiseOrDefer(kName, "endpoint2 outsite of image");

    const std::int32_t len1 = SideLength(middle, endpoint1), len2 = SideLength(middle, endpoint2);
    const bool firstIsRef = orientation == Orientation::Portrait ? len1 <= len2 : len1 >= len2;
    const XYCoord& ref = firstIsRef ? endpoint1 : endpoint2;
    const std::int64_t refLen = firstIsRef ? len1 : len2, otherLen = firstIsRef ? len2 : len1;
    const double angle = std::atan2(static_cast<double>(ref.y) - middle.y, static_cast<double>(ref.x) - middle.x);

    // Pad by the guard width with zero pixels, so the turned rectangle stays inside.
    const std::int64_t g = std::max<std::int64_t>({len1, len2, border});
    const std::int64_t paddedHeight = src.GetHeight() + 2 * g, paddedWidth = src.GetWidth() + 2 * g;
    if (!ImageSizeAllowed(paddedHeight, paddedWidth, sizeof(T)))
        return RaiseOrDefer(kName, ImageTooLargeMessage(paddedHeight, paddedWidth));
    const auto guard = static_cast<std::int32_t>(g);
    NumImage<T> padded(static_cast<std::int32_t>(paddedHeight), static_cast<std::int32_t>(paddedWidth));
    if (!padded.IsInitialised()) return;  // allocation failure, already reported
    Insert(padded, src, XYCoord{guard, guard});

    const XYCoord m{middle.x + guard, middle.y + guard};
    NumImage<T> rotated;
    turn(padded, rotated, m, -angle);
    if (!rotated.IsInitialised()) return;

    // Where the two endpoints lie after the turn; never negative, so truncation is the floor.
    const double c = std::cos(-angle), s = std::sin(-angle);
    auto turned = [&](const XYCoord& e) {
        const double dx = static_cast<double>(e.x) - middle.x, dy = static_cast<double>(e.y) - middle.y;
        return XYCoord{TruncToInt32(c * dx - s * dy + m.x + 0.5), TruncToInt32(s * dx + c * dy + m.y + 0.5)};
    };
    const XYCoord e1 = turned(endpoint1), e2 = turned(endpoint2);
    const std::int64_t left = std::int64_t{std::min({m.x, e1.x, e2.x})} - border;
    const std::int64_t top = std::int64_t{std::min({m.y, e1.y, e2.y})} - border;
    const std::int64_t height = otherLen + 2 * std::int64_t{border}, width = refLen + 2 * std::int64_t{border};
    ROI(rotated, dest, XYCoord{ToRoiValue(left), ToRoiValue(top)},
        HeightWidth(ToRoiValue(std::max<std::int64_t>(height, 0)), ToRoiValue(std::max<std::int64_t>(width, 0))));
}

}  // namespace QZ_Korvcore_V3::roi_rotated
