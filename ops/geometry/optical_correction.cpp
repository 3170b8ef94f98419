#include "ops/geometry/optical_correction.h"

#include <cstdint>

#include "core/base/error.h"
#include "core/base/parallel_loop.h"
#include "core/image_classes.h"
#include "parallel/mcp_calib.h"

namespace QZ_Korvcore_V3 {

namespace {
// trunc(v) when it lies in 0 .. last - 1, else -1 (NaN and huge values included).
std::int32_t TruncatedIndex(double v, std::int32_t last) {
    return v > -1.0 && v < last ? static_cast<std::int32_t>(v) : -1;
}
}  // namespace

template <class T>
void OpticalCorrection(const NumImage<T>& src, NumImage<T>& dest, double k1, double k2, double k3, const T& border) {
    static constexpr const char* kName = "OpticalCorrection";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr())
        return RaiseOrDefer(kName, "src and dest are the same image");
    const std::int32_t height = src.GetHeight(), width = src.GetWidth();
    dest.ResizeUninitialised(src.GetHeightWidth());
    if (!dest.IsInitialised()) return;  // allocation failure, already reported

    const double cx = (width - 1) * 0.5, cy = (height - 1) * 0.5;
    const bool higherTerms = k2 != 0 || k3 != 0;
    const T* from = src.GetFirstPixelPtr();
    T* to = dest.GetFirstPixelPtr();
    ParallelFor(UseParallel(OpCode::OpticalCorrectionNearest, dest.NrPixels()), height, [&](std::int64_t i) {
        const double dy = static_cast<double>(i) - cy;
        const double dy2 = dy * dy;
        T* out = to + i * width;
        for (std::int32_t j = 0; j < width; ++j) {
            const double dx = j - cx;
            const double s = dx * dx + dy2;
            double f = k1 * s;
            if (higherTerms) {
                const double s2 = s * s;
                const double s3 = s2 * s;
                f = (k1 * s + k2 * s2) + k3 * s3;
            }
            const std::int32_t col = TruncatedIndex(j - dx * f, width - 1);
            const std::int32_t row = TruncatedIndex(static_cast<double>(i) - dy * f, height - 1);
            out[j] = col < 0 || row < 0 ? border : from[static_cast<std::int64_t>(row) * width + col];
        }
    });
}

#define KORV_INSTANTIATE(T) \
    template void OpticalCorrection(const NumImage<T>&, NumImage<T>&, double, double, double, const T&);
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
