#pragma once
// Zooming a multi-channel image band by band: each band is zoomed on its own by the ordinal
// zoom, nearest pixel or bilinear, so bands never mix.

#include "core/image_classes.h"
#include "core/transform_options.h"

namespace QZ_Korvcore_V3 {

// dest becomes trunc(height x factorY + 0.5) rows by trunc(logical width x factorX + 0.5)
// logical pixels with src's NrChans: exactly the size the zoom gives every band. A size below 1
// leaves dest without pixels and the band walk refuses it.
template <class T>
void MCZoom(const OrdImage<T>& src, OrdImage<T>& dest, double factorX, double factorY,
            PixelInterpolation interpolation);

// The factor form with size's height over src's and size's width over src's logical width.
template <class T>
void MCZoom(const OrdImage<T>& src, OrdImage<T>& dest, const HeightWidth& size, PixelInterpolation interpolation);

}  // namespace QZ_Korvcore_V3
