/*
 * Redraws an integer image as a relief seen from a chosen direction. The largest pixel fixes the
 * number of levels, then each pixel yields a level and, in the side views, a distance of which the
 * smallest per cell is kept. Results gather in a 32-bit buffer before dest is resized and filled;
 * the front view only divides in dest.
 */
#include "ops/integer/swap_axis.h"

#include <cstdint>
#include <vector>

#include "core/image_size.h"
#include "core/pixel_type_lists.h"
#include "ops/ordinal/image_statistics.h"

namespace QZ_Korvcore_V3 {

namespace {
// Counted in levels after the division, so a larger scale admits larger values: with scale 10 a
// maximum of 999999 gives 99999 + 1 = 100000 levels and still passes.
constexpr std::int64_t kMaxDepth = 100000;
}  // namespace

template <class T>
void SwapAxis(const IntImage<T>& srcIn, IntImage<T>& dest, ViewPoint dir, int scale) {
    static constexpr const char* kName = "SwapAxis";
    if (scale < 1) return RaiseOrDefer(kName, "scale must be >= 1");

    if (dir == ViewPoint::Front) {
        if (&dest != &srcIn) dest = srcIn;
        const std::int64_t n = dest.NrPixels();
        T* pixels = dest.GetFirstPixelPtr();
        for (std::int64_t i = 0; i < n; ++i) pixels[i] = static_cast<T>(static_cast<std::int64_t>(pixels[i]) / scale);
        return;
    }

    const T max = MaxPixel(srcIn);
    if (!srcIn.IsInitialised()) return;  // MaxPixel reported it
    const std::int64_t depth = static_cast<std::int64_t>(max) / scale + 1;
    if (depth > kMaxDepth) return RaiseOrDefer(kName, "insane height or width (> 100000) for destionation image");

    // dest may be src itself: read from a copy then.
    const IntImage<T> copy = &dest == &srcIn ? srcIn : IntImage<T>();
    const IntImage<T>& src = &dest == &srcIn ? copy : srcIn;
    const std::int32_t h = src.GetHeight(), w = src.GetWidth();
    const auto d = static_cast<std::int32_t>(depth);
    const bool rows = dir == ViewPoint::Left || dir == ViewPoint::Right || dir == ViewPoint::Back;
    const std::int32_t outH = dir == ViewPoint::Top || dir == ViewPoint::Bottom ? d : h;
    const std::int32_t outW = dir == ViewPoint::Back ? w : (rows ? d : w);
    if (!ImageSizeAllowed(outH, outW, sizeof(T))) return RaiseOrDefer(kName, ImageTooLargeMessage(outH, outW));

    // Distances in 32 bits, stored in the pixel type at the end.
    const std::int32_t background = rows ? w : h;
    // In the side views real distances end at background - 1, so the first pixel to reach a cell
    // replaces the start value, and a cell none reaches keeps it.
    std::vector<std::int32_t> out(static_cast<std::size_t>(outH) * static_cast<std::size_t>(outW), background);
    const T* pixels = src.GetFirstPixelPtr();
    auto keepSmaller = [&](std::int32_t row, std::int32_t col, std::int32_t value) {
        std::int32_t& cell = out[static_cast<std::size_t>(row) * static_cast<std::size_t>(outW) + col];
        if (value < cell) cell = value;
    };
    for (std::int32_t i = 0; i < h; ++i) {
        for (std::int32_t j = 0; j < w; ++j) {
            const std::int64_t v = pixels[static_cast<std::int64_t>(i) * w + j];
            const auto level = static_cast<std::int32_t>(v / scale);
            if (dir == ViewPoint::Back) {
                // One pixel per cell here, so it is assigned without a comparison. With maximum 9
                // and scale 2 there are d = 5 levels: value 9 gives 4 - 4 = 0, value 0 gives 4.
                out[static_cast<std::size_t>(i) * static_cast<std::size_t>(outW) + (w - 1 - j)] = d - 1 - level;
                continue;
            }
            // Division truncates toward zero: with scale 2 a value of -1 would pass for level 0,
            // and -4 would give level -2, an index outside the view.
            if (v < 0) continue;
            switch (dir) {
                case ViewPoint::Left: keepSmaller(i, d - 1 - level, j); break;
                case ViewPoint::Right: keepSmaller(i, level, w - 1 - j); break;
                case ViewPoint::Top: keepSmaller(d - 1 - level, j, i); break;
                default: keepSmaller(level, j, h - 1 - i); break;  // Bottom
            }
        }
    }
    dest.ResizeUninitialised(HeightWidth(outH, outW));
    if (!dest.IsInitialised()) return;
    T* target = dest.GetFirstPixelPtr();
    for (std::size_t k = 0; k < out.size(); ++k) target[k] = static_cast<T>(out[k]);
}

#define KORV_INSTANTIATE(T) template void SwapAxis(const IntImage<T>&, IntImage<T>&, ViewPoint, int);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
