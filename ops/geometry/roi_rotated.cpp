/*
 * Supplies the turn for the shared cut-out routine and instantiates the result for the colour and
 * complex pixel types. Cut does the checks, padding and final crop, and calls back here once in
 * between to rotate the padded image by nearest pixel.
 */
#include "ops/geometry/roi_rotated.h"

#include <complex>

#include "core/image_classes.h"
#include "ops/geometry/roi_rotated_cut.h"
#include "ops/geometry/rotation.h"

namespace QZ_Korvcore_V3 {

template <class T>
void ROIR(const NumImage<T>& src, NumImage<T>& dest, const XYCoord& middle, const XYCoord& endpoint1,
          const XYCoord& endpoint2, Orientation orientation, int border) {
    roi_rotated::Cut(src, dest, middle, endpoint1, endpoint2, orientation, border,
                     [](const NumImage<T>& in, NumImage<T>& out, const XYCoord& m, double angle) {
                         // T{} fills what the turn brings in from outside the padded source,
                         // matching the zero padding.
                         Rotate(in, out, m, angle, T{});
                     });
}

#define KORV_INSTANTIATE(T)                                                                                     \
    template void ROIR(const NumImage<T>&, NumImage<T>&, const XYCoord&, const XYCoord&, const XYCoord&, Orientation, \
                       int);
KORV_INSTANTIATE(std::complex<float>)
KORV_INSTANTIATE(std::complex<double>)
KORV_INSTANTIATE(RGB888Pixel)
KORV_INSTANTIATE(RGB161616Pixel)
KORV_INSTANTIATE(HSV888Pixel)
KORV_INSTANTIATE(HSV161616Pixel)
KORV_INSTANTIATE(YUV888Pixel)
KORV_INSTANTIATE(YUV161616Pixel)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
