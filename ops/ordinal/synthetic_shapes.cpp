/*
 * Overwrites every pixel of an initialised image with a computed shape, either a half-sine window
 * that peaks in the middle or a Gaussian spot around a given centre. The window is a product of a
 * column and a row factor and runs over rows in parallel; the spot is evaluated pixel by pixel in
 * one thread. The radius form of the spot only converts its radius to a sigma and hands over to
 * the sigma form.
 */
#include "ops/ordinal/synthetic_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "core/pixel_type_lists.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

namespace QZ_Korvcore_V3 {

template <class T>
void CosineWindow(OrdImage<T>& image, double multiplier) {
    if (!image.IsInitialised()) return RaiseOrDefer("CosineWindow", "image is not initialised");
    const std::int32_t h = image.GetHeight(), w = image.GetWidth();
    const double pi = 4.0 * std::atan(1.0);
    // The column factor is the same for every row.
    std::vector<double> columns(static_cast<std::size_t>(w));
    // Half a sine period spans the width: for w = 5 the factors are 0, 0.71, 1, 0.71 and about 0,
    // times multiplier, which enters here and not in the row factor.
    for (std::int32_t x = 0; x < w; ++x)
        columns[x] = std::sin((static_cast<double>(x) / static_cast<double>(w - 1)) * pi) * multiplier;
    T* pixels = image.GetFirstPixelPtr();
    // The pixel count decides on threads, but whole rows are shared out, so no two ranges write
    // the same pixel.
    ParallelRanges(UseParallel(OpCode::CosineWindow, image.NrPixels()), h, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t y = begin; y < end; ++y) {
            const double sy = std::sin((static_cast<double>(y) / static_cast<double>(h - 1)) * pi);
            T* row = pixels + y * w;
            for (std::int32_t x = 0; x < w; ++x) {
                const double v = columns[x] * sy;
                // A negative product becomes 0, and so does NaN, which fails the comparison: a
                // width or height of 1 gives 0 / 0 above.
                row[x] = v >= 0.0 ? NumericCast<T>(v) : T{};
            }
        }
    });
}

template <class T>
void GaussianShape(OrdImage<T>& image, const XYCoord& centre, double sigma, double max) {
    static constexpr const char* kName = "GaussianShape";
    if (!image.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    // Written as a negated range test so that a NaN sigma is rejected too.
    if (!(sigma >= 0.0 && sigma <= 1000.0)) return RaiseOrDefer(kName, "insane value for sigma");
    const double s2 = sigma * sigma;
    // Scaled so that a pixel at distance 1 gets max: with sigma 1 and max 100, scale is 271.8,
    // distance 1 gives 100 and distance 2 about 5. Distance 0 would give 271.8, which is why the
    // centre is set to top afterwards.
    const double scale = max / std::exp(-1.0 / s2);
    const std::int32_t h = image.GetHeight(), w = image.GetWidth();
    const T top = NumericCast<T>(max);
    // Offsets from a centre near the int range's ends reach 2^32: their squares are formed in
    // double, which holds every square whose Gaussian factor is not 0 exactly.
    const auto value = [&](std::int64_t dx, std::int64_t dy) {
        const double x = static_cast<double>(dx), y = static_cast<double>(dy);
        return NumericCast<T>(std::exp(-((x * x + y * y) / s2)) * scale);
    };

    // With even sides the true middle lies between four pixels; a centre on one of them gives a
    // symmetric spot.
    const bool centred = h % 2 == 0 && w % 2 == 0 && (centre.x == w / 2 - 1 || centre.x == w / 2) &&
                         (centre.y == h / 2 - 1 || centre.y == h / 2);
    if (centred) {
        // Each pixel is measured from the nearer of the two middle columns and rows.
        const std::int32_t cx = w / 2 - 1, cy = h / 2 - 1;
        for (std::int32_t y = 0; y < h; ++y) {
            // For h = 6, cy is 2 and rows 0 to 5 get offsets 2, 1, 0, 0, 1, 2.
            const std::int64_t dy = y <= cy ? cy - y : y - (cy + 1);
            for (std::int32_t x = 0; x < w; ++x) image.PixelAt(x, y) = value(x <= cx ? cx - x : x - (cx + 1), dy);
        }
        image.PixelAt(cx, cy) = top;
        image.PixelAt(cx + 1, cy) = top;
        image.PixelAt(cx, cy + 1) = top;
        image.PixelAt(cx + 1, cy + 1) = top;
        return;
    }
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            image.PixelAt(x, y) = value(static_cast<std::int64_t>(centre.x) - x, static_cast<std::int64_t>(centre.y) - y);
    // The centre may lie outside the image; then only the flank that reaches in is drawn.
    if (image.IsInImage(centre)) image.PixelAt(centre.x, centre.y) = top;
}

template <class T>
void GaussianShapeR(OrdImage<T>& image, const XYCoord& centre, double r, double max) {
    if (!image.IsInitialised()) return RaiseOrDefer("GaussianShapeR", "image is not initialised");
    // Solves exp(-r² / sigma²) = 0.5, so r = 10 gives sigma of about 12.01. An r whose sigma
    // exceeds 1000 is reported under "GaussianShape".
    GaussianShape(image, centre, std::sqrt(-((r * r) / std::log(0.5))), max);
}

#define KORV_INSTANTIATE(T)                                                    \
    template void CosineWindow(OrdImage<T>&, double);                          \
    template void GaussianShape(OrdImage<T>&, const XYCoord&, double, double); \
    template void GaussianShapeR(OrdImage<T>&, const XYCoord&, double, double);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
