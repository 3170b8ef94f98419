/*
 * Turns an image about its origin into a destination sized to hold the whole result.
 * FullRotationSize bounds the turned corners and derives both the size and the offset from them.
 * RotateFullHW only reports these, capped to 32 bits, while RotateFull checks the uncapped size,
 * resizes dest and passes the offset to RotatePixels as its origin.
 */
#include "ops/geometry/rotation_full.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "core/image_classes.h"
#include "core/image_size.h"
#include "ops/geometry/rotation.h"
#include "parallel/mcp_calib.h"

namespace QZ_Korvcore_V3 {

namespace {
struct FullSize {
    std::int64_t height, width;
    XYCoord offset;
};

// A comparison with NaN keeps the value it had, so a non-finite angle leaves 0.
double Least(double a, double b) { return b < a ? b : a; }
double Greatest(double a, double b) { return b > a ? b : a; }

// In 64 bits, so a size past the 32-bit range can be refused rather than wrapped.
FullSize FullRotationSize(const Image& image, double phi) {
    const double w = image.GetWidth(), h = image.GetHeight();
    const double sn = std::sin(phi), cs = std::cos(phi);
    const double xs[] = {w * cs, -h * sn, w * cs - h * sn};
    const double ys[] = {w * sn, h * cs, h * cs + w * sn};
    // The fourth corner is the origin, which stays at (0, 0), so the extremes start there.
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (double x : xs) minX = Least(minX, x), maxX = Greatest(maxX, x);
    for (double y : ys) minY = Least(minY, y), maxY = Greatest(maxY, y);
    const std::int64_t tminX = TruncToInt32(minX), tmaxX = TruncToInt32(maxX);
    const std::int64_t tminY = TruncToInt32(minY), tmaxY = TruncToInt32(maxY);
    // For w = 100, h = 50 and a quarter turn, x spans -50..0 and y spans 0..100: height 108, width
    // 58, offset (54, 4).
    return {tmaxY - tminY + 8, tmaxX - tminX + 8,
            XYCoord{static_cast<std::int32_t>(4 - tminX), static_cast<std::int32_t>(4 - tminY)}};
}

std::int32_t Clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(v, std::numeric_limits<std::int32_t>::max()));
}
}  // namespace

HeightWidth RotateFullHW(const Image& image, double phi, XYCoord& offset) {
    const FullSize size = FullRotationSize(image, phi);
    offset = size.offset;
    return HeightWidth(Clamp32(size.height), Clamp32(size.width));
}

template <class T>
XYCoord RotateFull(const NumImage<T>& src, NumImage<T>& dest, double phi, T border) {
    static constexpr const char* kName = "RotateFull";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised"), XYCoord{};
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr())
        return RaiseOrDefer(kName, "src and dest are the same image"), XYCoord{};
    const FullSize size = FullRotationSize(src, phi);
    // Must precede the narrowing casts below, which would wrap an oversized result.
    if (!ImageSizeAllowed(size.height, size.width, sizeof(T)))
        return RaiseOrDefer(kName, ImageTooLargeMessage(size.height, size.width)), XYCoord{};

    dest.ResizeUninitialised(HeightWidth(static_cast<std::int32_t>(size.height), static_cast<std::int32_t>(size.width)));
    // The offset comes back here too, so the return value does not tell success from failure.
    if (!dest.IsInitialised()) return size.offset;  // allocation failure, already reported
    // With a zero shift, the dest pixel at the offset takes src pixel (trunc(0.5), trunc(0.5)) =
    // (0, 0).
    geometry_detail::RotatePixels(src, dest, size.offset, XYCoord{0, 0}, phi, border, OpCode::RotateFullNearest);
    return size.offset;
}

#define KORV_INSTANTIATE(T) template XYCoord RotateFull(const NumImage<T>&, NumImage<T>&, double, T);
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
