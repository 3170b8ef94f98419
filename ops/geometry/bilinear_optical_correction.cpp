// The bilinear optical correction of the ordinal images.

#include <algorithm>
#include <cstdint>

#include "base/error.h"
#include "core/image_classes.h"
#include "core/pixel_type_lists.h"
#include "ops/geometry/bilinear.h"
#include "ops/geometry/bilinear_run.h"
#include "ops/geometry/lens_positions.h"
#include "ops/geometry/optical_correction.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

namespace QZ_Korvcore_V3 {

using bilinear_detail::Cross;
using bilinear_detail::kSampleRun;
using bilinear_detail::SampleRun;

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

    const lens_detail::LensTerms lens = lens_detail::MakeLensTerms(height, width, k1, k2, k3);
    const T* from = src.GetFirstPixelPtr();
    T* to = dest.GetFirstPixelPtr();
    ParallelRanges(UseParallel(OpCode::OpticalCorrectionBilinear, dest.NrPixels()), height,
                   [&](std::int64_t begin, std::int64_t end) {
        alignas(64) double xs[kSampleRun], ys[kSampleRun];
        for (std::int64_t y = begin; y < end; ++y)
            for (std::int32_t x0 = 0; x0 < width; x0 += kSampleRun) {
                const std::int64_t n = std::min<std::int64_t>(kSampleRun, width - x0);
                lens_detail::LensPositions(lens, y, x0, n, xs, ys);
                SampleRun<Cross::DiagonalFirst>(from, width, height, xs, ys, n, border, to + y * width + x0);
            }
    });
}

#define KORV_INSTANTIATE(T) \
    template void OpticalCorrection(const NumImage<T>&, NumImage<T>&, double, double, double, T, PixelInterpolation);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
