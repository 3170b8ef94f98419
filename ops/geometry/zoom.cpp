#include "ops/geometry/zoom.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/geometry/zoom.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/error.h"
#include "core/image_classes.h"
#include "core/image_size.h"
#include "core/pixel_bits.h"
#include "ops/geometry/window_gather-inl.h"
#include "ops/geometry/zoom_bands.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

// The source index that destination index `i` samples: i / factor truncated, kept inside the
// source whatever the rounding of the quotient.
inline std::int32_t SourceIndex(std::int64_t i, double factor, std::int32_t last) {
    const double q = static_cast<double>(i) / factor;
    return q >= last ? last : static_cast<std::int32_t>(q);
}

template <class T>
void ZoomRowsNearestKernel(const T* from, const ZoomRows& g, T* to) {
    const std::int64_t bands = g.bands;
    const std::int64_t rowValues = g.newWidth * bands;
    // Every row samples the same values: pixel j's band b is value SourceIndex(j) x bands + b.
    std::vector<std::int32_t> columns(static_cast<std::size_t>(rowValues));
    for (std::int32_t j = 0; j < g.newWidth; ++j) {
        const std::int32_t c = SourceIndex(j, g.factorX, g.srcWidth - 1);
        for (std::int64_t b = 0; b < bands; ++b)
            columns[static_cast<std::size_t>(j * bands + b)] = static_cast<std::int32_t>(c * bands + b);
    }
    // The values of a row come from windows of it through the fixed table (window_gather-inl.h),
    // faster than reads one by one.
    const WindowGather<T> gather(std::move(columns));
    ParallelRanges(UseParallel(OpCode::ZoomNearest, g.newHeight * rowValues), g.newHeight,
                   [&](std::int64_t begin, std::int64_t end) {
        std::int32_t previous = -1;
        for (std::int64_t i = begin; i < end; ++i) {
            const std::int32_t r = SourceIndex(i, g.factorY, g.srcHeight - 1);
            T* destRow = to + i * rowValues;
            // An enlarging zoom samples one source row for several destination rows: sample it
            // once and copy the finished row.
            if (r == previous) {
                std::copy_n(destRow - rowValues, rowValues, destRow);
                continue;
            }
            previous = r;
            gather.Gather(from + r * g.srcStride, destRow);
        }
    });
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

template <class T>
std::optional<ZoomRows> ZoomDestination(const NumImage<T>& src, NumImage<T>& dest, double factorX, double factorY) {
    const auto refuse = [](const std::string& message) {
        RaiseOrDefer("Zoom", message);
        return std::optional<ZoomRows>{};
    };
    if (!src.IsInitialised()) return refuse("src is not initialised");
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr())
        return refuse("src and dest are the same image");
    if (!(factorX > kZoomMinFactor)) return refuse("factorX <= 0");
    if (!(factorY > kZoomMinFactor)) return refuse("factorY <= 0");

    const std::int32_t srcHeight = src.GetHeight(), srcWidth = src.GetWidth();
    const std::int64_t height = ZoomedSize(srcHeight, factorY), width = ZoomedSize(srcWidth, factorX);
    if (height == 0 || width == 0) return refuse("image too small");
    if (height < 0 || width < 0) return refuse("resulting image too large");
    const auto newHeight = static_cast<std::int32_t>(height), newWidth = static_cast<std::int32_t>(width);
    if (!ImageSizeAllowed(newHeight, newWidth, sizeof(T)))
        return refuse(ImageTooLargeMessage(newHeight, newWidth));

    // Every pixel is written by the sampling loops, so a new buffer need not be cleared first.
    dest.ResizeUninitialised(HeightWidth(newHeight, newWidth));
    if (!dest.IsInitialised()) return std::nullopt;  // allocation failure, already reported
    return ZoomRows{srcHeight, srcWidth, srcWidth, 1, newHeight, newWidth, factorX, factorY};
}

template <class T>
void Zoom(const NumImage<T>& src, NumImage<T>& dest, double factorX, double factorY) {
    if (const std::optional<ZoomRows> rows = ZoomDestination(src, dest, factorX, factorY))
        ZoomRowsNearest(src.GetFirstPixelPtr(), *rows, dest.GetFirstPixelPtr());
}

template <class T>
void ZoomRowsNearest(const T* from, const ZoomRows& g, T* to) {
    // The pixels move as bits: one kernel per pixel size.
    KORV_DISPATCH(ZoomRowsNearestKernel<pixel_bits::BitsOf<T>>)(pixel_bits::AsBits(from), g, pixel_bits::AsBits(to));
}

template <class T>
void Zoom(const NumImage<T>& src, NumImage<T>& dest, const HeightWidth& newSize) {
    const ZoomFactors f = ZoomFactorsFor(src, newSize);
    Zoom(src, dest, f.x, f.y);
}

#define KORV_INSTANTIATE(T)                                               \
    template void Zoom(const NumImage<T>&, NumImage<T>&, double, double); \
    template void Zoom(const NumImage<T>&, NumImage<T>&, const HeightWidth&); \
    template void ZoomRowsNearest(const T*, const ZoomRows&, T*);                \
    template std::optional<ZoomRows> ZoomDestination(const NumImage<T>&, NumImage<T>&, double, double);
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
