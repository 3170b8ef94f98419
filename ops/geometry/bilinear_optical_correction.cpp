// The bilinear optical correction of the ordinal images.

#include <cstdint>

#include "core/base/error.h"
#include "core/base/parallel_loop.h"
#include "core/image_classes.h"
#include "core/pixel_type_lists.h"
#include "ops/geometry/bilinear.h"
#include "ops/geometry/bilinear_sample.h"
#include "ops/geometry/optical_correction.h"
#include "parallel/mcp_calib.h"

namespace QZ_Korvcore_V3 {

template <class T>
void OpticalCorrection(const NumImage<T>& src, NumImage<T>& dest, double k1, double k2, double k3, T border,
                       PixelInterpolation interpolation) {
    static constexpr const char* kName = "OpticalCorrection";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr())
        return RaiseOrDefer(kName, "src and dest are the same image");
    if (interpolation == PixelInterpolation::NearestPixelInterpolation)
        return OpticalCorrection(src, dest, k1, k2, k3, border);

    const std::int32_t height = src.GetHeight(), width = src.GetWidth();
    dest.ResizeUninitialised(src.GetHeightWidth());  // every pixel is written
    if (!dest.IsInitialised()) return;               // allocation failure, already reported

    const double cx = (width - 1) * 0.5, cy = (height - 1) * 0.5;
    // The r^4 and r^6 terms only when they count; a NaN coefficient counts.
    const bool higherTerms = !(k2 == 0 && k3 == 0);
    const T* from = src.GetFirstPixelPtr();
    T* to = dest.GetFirstPixelPtr();
    ParallelRanges(UseParallel(OpCode::OpticalCorrectionBilinear, dest.NrPixels()), height,
                   [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t y = begin; y < end; ++y) {
            const double dy = static_cast<double>(y) - cy;
            const double dy2 = dy * dy;
            T* out = to + y * width;
            for (std::int32_t x = 0; x < width; ++x) {
                const double dx = x - cx;
                const double r2 = dx * dx + dy2;
                const double t = higherTerms ? (k1 * r2 + k2 * (r2 * r2)) + k3 * (r2 * r2 * r2) : k1 * r2;
                out[x] = bilinear_detail::SampleAt<bilinear_detail::Cross::DiagonalFirst>(
                    from, width, height, x - dx * t, static_cast<double>(y) - dy * t, border);
            }
        }
    });
}

#define KORV_INSTANTIATE(T) \
    template void OpticalCorrection(const NumImage<T>&, NumImage<T>&, double, double, double, T, PixelInterpolation);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
