// The rotated region of interest of the ordinal images: the turn interpolates as asked.

#include "core/image_classes.h"
#include "core/pixel_type_lists.h"
#include "ops/geometry/bilinear.h"
#include "ops/geometry/roi_rotated_cut.h"

namespace QZ_Korvcore_V3 {

template <class T>
void ROIR(const NumImage<T>& src, NumImage<T>& dest, const XYCoord& middle, const XYCoord& endpoint1,
          const XYCoord& endpoint2, Orientation orientation, PixelInterpolation interpolation, int border) {
    // Cut receives the turn as a callback, so the interpolation is captured here and the cutting
    // code needs no knowledge of it.
    roi_rotated::Cut(src, dest, middle, endpoint1, endpoint2, orientation, border,
                     [interpolation](const NumImage<T>& in, NumImage<T>& out, const XYCoord& m, double angle) {
                         // Two fills are in play: positions the turn finds outside its input
                         // become T{}, zero for these types, while the caller's border goes to Cut
                         // alone.
                         Rotate(in, out, m, angle, T{}, interpolation);
                     });
}

// The template body lives in this source file, so callers can link only against the pixel types
// instantiated here.
#define KORV_INSTANTIATE(T)                                                                                  \
    template void ROIR(const NumImage<T>&, NumImage<T>&, const XYCoord&, const XYCoord&, const XYCoord&,     \
                       Orientation, PixelInterpolation, int);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
