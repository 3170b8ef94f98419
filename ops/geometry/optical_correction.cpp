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
struct Lens {
    double cx, cy, k1, k2, k3;
    bool higherTerms;
};

// One destination row. Everything arrives by value or through restrict-qualified pointers, so
// that stores of small pixels cannot be taken to alias the constants and force their reloads.
template <class T>
void CorrectRow(const Lens lens, const T* __restrict from, T* __restrict out, std::int64_t i, std::int32_t height,
                std::int32_t width, const T border) {
    const double dy = static_cast<double>(i) - lens.cy;
    const double dy2 = dy * dy;
    for (std::int32_t j = 0; j < width; ++j) {
        const double dx = j - lens.cx;
        const double s = dx * dx + dy2;
        double f = lens.k1 * s;
        if (lens.higherTerms) {
            const double s2 = s * s;
            const double s3 = s2 * s;
            f = (lens.k1 * s + lens.k2 * s2) + lens.k3 * s3;
        }
        const std::int32_t col = TruncatedIndex(j - dx * f, width - 1);
        const std::int32_t row = TruncatedIndex(static_cast<double>(i) - dy * f, height - 1);
        out[j] = col < 0 || row < 0 ? border : from[static_cast<std::int64_t>(row) * width + col];
    }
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

    const Lens lens{(width - 1) * 0.5, (height - 1) * 0.5, k1, k2, k3, k2 != 0 || k3 != 0};
    const T* from = src.GetFirstPixelPtr();
    T* to = dest.GetFirstPixelPtr();
    ParallelFor(UseParallel(OpCode::OpticalCorrectionNearest, dest.NrPixels()), height, [&](std::int64_t i) {
        CorrectRow(lens, from, to + i * width, i, height, width, border);
    });
}

#define KORV_INSTANTIATE(T) \
    template void OpticalCorrection(const NumImage<T>&, NumImage<T>&, double, double, double, const T&);
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
