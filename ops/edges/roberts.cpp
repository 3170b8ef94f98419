/*
 * Convolves a border-extended copy of the source with two diagonal 2x2 difference masks, then
 * combines the two results pixel by pixel into magnitude, direction or both. Each stage checks
 * that its images are initialised before the next one reads them.
 */
#include "ops/edges/roberts.h"

#include "base/error.h"
#include "core/fix_edge.h"
#include "core/mask.h"
#include "core/pixel_type_lists.h"
#include "ops/borders_draw/borders.h"
#include "ops/edges/edge_pixels.h"
#include "ops/filters/convolution.h"

namespace QZ_Korvcore_V3 {

template <class T>
void Roberts(const NumImage<T>& src, NumImage<T>& mag, NumImage<T>& dir, Gradient gradient, T gradientScale,
             T minEdge) {
    if (!src.IsInitialised()) return RaiseOrDefer("Roberts", "src is not initialised");
    const Mask<int> first(2, 2, 0, 0, {-1, 0, 0, 1});
    const Mask<int> second(2, 2, 0, 0, {0, -1, 1, 0});
    NumImage<T> extended, d1, d2;
    // Both masks have the same size and origin, so one extension serves both. The loop below
    // indexes d1, d2 and the outputs alike, so it relies on EdgeRemove leaving as many pixels as
    // src has.
    ExtendBorder(src, extended, first);
    if (!extended.IsInitialised()) return;
    Convolution(extended, d1, 1, EdgeRemove, first);
    Convolution(extended, d2, 1, EdgeRemove, second);
    if (!d1.IsInitialised() || !d2.IsInitialised()) return;

    const bool writeMag = gradient != GradientDirection;
    const bool writeDir = gradient != GradientMagnitude;
    if (writeMag) mag.ResizeUninitialised(src.GetHeightWidth());
    if (writeDir) dir.ResizeUninitialised(src.GetHeightWidth());
    if ((writeMag && !mag.IsInitialised()) || (writeDir && !dir.IsInitialised())) return;
    const T* a = d1.GetFirstPixelPtr();
    const T* b = d2.GetFirstPixelPtr();
    T* m = mag.GetFirstPixelPtr();
    T* d = dir.GetFirstPixelPtr();
    const std::int64_t n = src.NrPixels();
    for (std::int64_t i = 0; i < n; ++i) {
        bool weak = false;
        if (writeMag) {
            const T magnitude = edge_detail::Magnitude(a[i], b[i]);
            m[i] = magnitude;
            // When only the direction is wanted, no magnitude is computed and minEdge has no
            // effect. With both, d1 = 3, d2 = 0 and minEdge = 5 give direction 0.
            weak = writeDir && edge_detail::BelowMinEdge(magnitude, minEdge);
        }
        if (writeDir) d[i] = weak ? T(0) : edge_detail::ScaledDirection<T>(GradientAngle(b[i], a[i]), gradientScale);
    }
}

#define KORV_INSTANTIATE(T) template void Roberts(const NumImage<T>&, NumImage<T>&, NumImage<T>&, Gradient, T, T);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
