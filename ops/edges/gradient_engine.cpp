#include "ops/edges/gradient_engine.h"

#include <type_traits>

#include "core/base/error.h"
#include "core/base/parallel_loop.h"
#include "core/fix_edge.h"
#include "core/pixel_type_lists.h"
#include "ops/borders_draw/borders.h"
#include "ops/edges/edge_pixels.h"
#include "ops/filters/convolution.h"
#include "parallel/mcp_calib.h"

namespace QZ_Korvcore_V3 {

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr const char* kUnsignedDirection = "edge detection for direction does not work for images with unsigned pixels";
}  // namespace

double GradientAngle(double y, double x) {
    if (x != 0.0) {
        const double a = std::atan(y / x);
        if (x > 0.0) return a;
        return y >= 0.0 ? a + kPi : a - kPi;
    }
    if (y > 0.0) return kHalfPi;
    if (y < 0.0) return -kHalfPi;
    return 0.0;
}

template <class T>
void DGEdgeMagnitude(const NumImage<T>& derivY, const NumImage<T>& derivX, NumImage<T>& mag) {
    mag.ResizeUninitialised(derivY.GetHeightWidth());
    if (!mag.IsInitialised()) return;
    const T* y = derivY.GetFirstPixelPtr();
    const T* x = derivX.GetFirstPixelPtr();
    T* m = mag.GetFirstPixelPtr();
    ParallelRanges(UseParallel(OpCode::DGEdgeMagnitude, derivY.NrPixels()), derivY.NrPixels(),
                   [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t i = begin; i < end; ++i) m[i] = edge_detail::Magnitude(y[i], x[i]);
    });
}

template <class T>
void DGEdgeDirection(const NumImage<T>& derivY, const NumImage<T>& derivX, NumImage<T>& dir, T gradientScale) {
    if constexpr (std::is_same_v<T, unsigned char>) {
        return RaiseOrDefer("DGEdgeDirection", kUnsignedDirection);
    } else {
        dir.ResizeUninitialised(derivY.GetHeightWidth());
        if (!dir.IsInitialised()) return;
        const T* y = derivY.GetFirstPixelPtr();
        const T* x = derivX.GetFirstPixelPtr();
        T* d = dir.GetFirstPixelPtr();
        ParallelRanges(UseParallel(OpCode::DGEdgeDirection, derivY.NrPixels()), derivY.NrPixels(),
                       [&](std::int64_t begin, std::int64_t end) {
            for (std::int64_t i = begin; i < end; ++i)
                d[i] = edge_detail::ScaledDirection<T>(GradientAngle(y[i], x[i]), gradientScale);
        });
    }
}

template <class T>
void DGEdgeMagAndDir(const NumImage<T>& derivY, const NumImage<T>& derivX, NumImage<T>& mag, NumImage<T>& dir,
                     T gradientScale, T minEdge) {
    if constexpr (std::is_same_v<T, unsigned char>) {
        return RaiseOrDefer("DGEdgeMagAndDir", kUnsignedDirection);
    } else {
        dir.ResizeUninitialised(derivY.GetHeightWidth());
        mag.ResizeUninitialised(derivY.GetHeightWidth());
        if (!dir.IsInitialised() || !mag.IsInitialised()) return;
        const T* y = derivY.GetFirstPixelPtr();
        const T* x = derivX.GetFirstPixelPtr();
        T* m = mag.GetFirstPixelPtr();
        T* d = dir.GetFirstPixelPtr();
        ParallelRanges(UseParallel(OpCode::DGEdgeMagAndDir, derivY.NrPixels()), derivY.NrPixels(),
                       [&](std::int64_t begin, std::int64_t end) {
            for (std::int64_t i = begin; i < end; ++i) {
                const T magnitude = edge_detail::Magnitude(y[i], x[i]);
                m[i] = magnitude;
                d[i] = edge_detail::BelowMinEdge(magnitude, minEdge)
                           ? T(0)
                           : edge_detail::ScaledDirection<T>(GradientAngle(y[i], x[i]), gradientScale);
            }
        });
    }
}

template <class T>
void DGEdgeDetection(const NumImage<T>& src, NumImage<T>& mag, NumImage<T>& dir, const Mask<int>& maskY,
                     int divideFactorY, const Mask<int>& maskX, int divideFactorX, Gradient gradient,
                     T gradientScale, T minEdge) {
    static constexpr const char* kName = "DGEdgeDetection";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    if (maskY.size == 0 || maskX.size == 0) return RaiseOrDefer(kName, "mask.size == 0");
    if (maskY.height != maskX.height || maskY.width != maskX.width)
        return RaiseOrDefer(kName, "masks should be of same sizes");

    NumImage<T> extended, derivY, derivX;
    ExtendBorder(src, extended, maskY);
    if (!extended.IsInitialised()) return;  // refused, already reported
    // Both derivatives are laid with maskY's origin; under EdgeRemove only the extension uses it.
    Convolution(extended, derivY, divideFactorY, EdgeRemove, maskY);
    Convolution(extended, derivX, divideFactorX, EdgeRemove, maskX);
    if (!derivY.IsInitialised() || !derivX.IsInitialised()) return;

    switch (gradient) {
        case GradientMagnitude: return DGEdgeMagnitude(derivY, derivX, mag);
        case GradientDirection: return DGEdgeDirection(derivY, derivX, dir, gradientScale);
        default: return DGEdgeMagAndDir(derivY, derivX, mag, dir, gradientScale, minEdge);
    }
}

#define KORV_INSTANTIATE(T)                                                                                   \
    template void DGEdgeDetection(const NumImage<T>&, NumImage<T>&, NumImage<T>&, const Mask<int>&, int,      \
                                  const Mask<int>&, int, Gradient, T, T);                                     \
    template void DGEdgeMagnitude(const NumImage<T>&, const NumImage<T>&, NumImage<T>&);                      \
    template void DGEdgeDirection(const NumImage<T>&, const NumImage<T>&, NumImage<T>&, T);                   \
    template void DGEdgeMagAndDir(const NumImage<T>&, const NumImage<T>&, NumImage<T>&, NumImage<T>&, T, T);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
