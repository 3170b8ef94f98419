#pragma once
// The rotated region of interest of the colour and complex images: a rectangle of any
// orientation, given by its corner and the far ends of its two sides, cut out upright.

#include "core/image.h"
#include "core/transform_options.h"
#include "core/xy_coord.h"

namespace QZ_Korvcore_V3 {

// The reference side (Portrait: the shorter, Landscape: the longer; endpoint1's on a tie) is
// turned to run right from `middle`, then the rectangle widened by `border` on every side is
// cut out with ROI. Side lengths are the ceilings of the distances. Positions outside src come
// out as zero pixels. Errors of the cut-out carry ROI's name; dest is written only by it.
template <class T>
void ROIR(const NumImage<T>& src, NumImage<T>& dest, const XYCoord& middle, const XYCoord& endpoint1,
          const XYCoord& endpoint2, Orientation orientation, int border);

}  // namespace QZ_Korvcore_V3
