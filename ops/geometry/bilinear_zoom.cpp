// The bilinear zoom of the ordinal images.

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/base/error.h"
#include "core/base/parallel_loop.h"
#include "core/image_classes.h"
#include "core/image_size.h"
#include "core/pixel_type_lists.h"
#include "ops/geometry/bilinear.h"
#include "ops/geometry/bilinear_sample.h"
#include "ops/geometry/zoom.h"
#include "parallel/mcp_calib.h"

namespace QZ_Korvcore_V3 {

namespace {
using bilinear_detail::Cross;
using bilinear_detail::Interpolate;
using bilinear_detail::Linear;

constexpr double kMinFactor = 0.000001;
constexpr double kSizeLimit = 2147483648.0;  // 2^31

// Where destination index i samples: the floor of i / factor and the fraction above it.
struct Step {
    std::int32_t index;
    double fraction;
};
Step StepOf(std::int64_t i, double factor) {
    const double s = static_cast<double>(i) / factor;
    const double f = std::floor(s);
    return {static_cast<std::int32_t>(f), s - f};
}

// One destination row sampled from source rows `row` and `row + srcWidth` (the same row when the
// sample lies on or past the last source row, `lastRow` then true). The columns are ascending, so
// those that interpolate come first; the branches stay out of the pixel loops.
template <class T>
void ZoomRow(const T* __restrict row, std::int32_t srcWidth, bool lastRow, double fy, const Step* __restrict cols,
             std::int32_t inner, T* __restrict out, std::int32_t n) {
    const T* below = row + srcWidth;
    const std::int32_t last = srcWidth - 1;
    if (lastRow) {
        for (std::int32_t j = 0; j < inner; ++j) {
            const std::int32_t ix = cols[j].index;
            out[j] = Linear(row[ix], row[ix + 1], cols[j].fraction);
        }
        for (std::int32_t j = inner; j < n; ++j) out[j] = row[last];
        return;
    }
    for (std::int32_t j = 0; j < inner; ++j) {
        const std::int32_t ix = cols[j].index;
        out[j] = Interpolate<Cross::RightFirst>(row[ix], row[ix + 1], below[ix], below[ix + 1], cols[j].fraction, fy);
    }
    if (inner < n) {
        const T value = Linear(row[last], below[last], fy);
        for (std::int32_t j = inner; j < n; ++j) out[j] = value;
    }
}
}  // namespace

template <class T>
void Zoom(const NumImage<T>& src, NumImage<T>& dest, double factorX, double factorY,
          PixelInterpolation interpolation) {
    static constexpr const char* kName = "Zoom";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr())
        return RaiseOrDefer(kName, "src and dest are the same image");
    if (!(factorX > kMinFactor)) return RaiseOrDefer(kName, "factorX <= 0");
    if (!(factorY > kMinFactor)) return RaiseOrDefer(kName, "factorY <= 0");
    if (interpolation == PixelInterpolation::NearestPixelInterpolation) return Zoom(src, dest, factorX, factorY);

    const std::int32_t srcHeight = src.GetHeight(), srcWidth = src.GetWidth();
    const double heightD = srcHeight * factorY + 0.5, widthD = srcWidth * factorX + 0.5;
    if (heightD < 1.0 || widthD < 1.0) return RaiseOrDefer(kName, "image too small");
    if (!(heightD < kSizeLimit) || !(widthD < kSizeLimit)) return RaiseOrDefer(kName, "resulting image too large");
    const auto newHeight = static_cast<std::int32_t>(heightD), newWidth = static_cast<std::int32_t>(widthD);
    if (!ImageSizeAllowed(newHeight, newWidth, sizeof(T)))
        return RaiseOrDefer(kName, ImageTooLargeMessage(newHeight, newWidth));

    dest.ResizeUninitialised(HeightWidth(newHeight, newWidth));  // every pixel is written
    if (!dest.IsInitialised()) return;                             // allocation failure, already reported

    // Every row samples the same columns.
    std::vector<Step> columns(static_cast<std::size_t>(newWidth));
    for (std::int32_t j = 0; j < newWidth; ++j) columns[j] = StepOf(j, factorX);
    // The columns before `inner` have a right-hand neighbour to interpolate with.
    std::int32_t inner = 0;
    while (inner < newWidth && columns[inner].index <= srcWidth - 2) ++inner;

    const T* from = src.GetFirstPixelPtr();
    T* to = dest.GetFirstPixelPtr();
    ParallelRanges(UseParallel(OpCode::ZoomBilinear, dest.NrPixels()), newHeight,
                   [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t i = begin; i < end; ++i) {
            const Step r = StepOf(i, factorY);
            const bool lastRow = r.index >= srcHeight - 1;
            const std::int64_t sourceRow = lastRow ? srcHeight - 1 : r.index;
            ZoomRow(from + sourceRow * srcWidth, srcWidth, lastRow, r.fraction, columns.data(), inner,
                    to + i * newWidth, newWidth);
        }
    });
}

template <class T>
void Zoom(const NumImage<T>& src, NumImage<T>& dest, const HeightWidth& newSize, PixelInterpolation interpolation) {
    // An empty source has no size to divide by; the factor form reports it.
    if (!src.IsInitialised()) return Zoom(src, dest, 0.0, 0.0, interpolation);
    Zoom(src, dest, static_cast<double>(newSize.width) / src.GetWidth(),
         static_cast<double>(newSize.height) / src.GetHeight(), interpolation);
}

#define KORV_INSTANTIATE(T)                                                                         \
    template void Zoom(const NumImage<T>&, NumImage<T>&, double, double, PixelInterpolation); \
    template void Zoom(const NumImage<T>&, NumImage<T>&, const HeightWidth&, PixelInterpolation);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
