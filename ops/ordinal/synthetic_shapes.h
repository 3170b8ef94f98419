#pragma once
// Synthetic windows and shapes: the image keeps its size and is overwritten from the pixel
// positions alone. Values are computed in double and stored by the plain cast of the pixel type
// (integers truncated toward zero).

#include "core/coordinates.h"
#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// pixel (y, x) = (sin(x / (w-1) * pi) * multiplier) * sin(y / (h-1) * pi) where that is >= 0,
// else 0; an image of one row or one column stays 0.
template <class T>
void CosineWindow(OrdImage<T>& image, double multiplier);

// A Gaussian around centre scaled so that the pixels at distance 1 and the centre itself hold
// max: pixel = exp(-d2 / sigma^2) * max / exp(-1 / sigma^2). An image of even size with the
// centre on its middle two rows and columns is measured from the nearer middle line, so it is
// mirror-symmetric and its middle 2 x 2 block holds max. sigma must lie in [0, 1000].
template <class T>
void GaussianShape(OrdImage<T>& image, const XYCoord& centre, double sigma, double max);

// GaussianShape with the sigma at which the Gaussian factor falls to one half at distance r.
template <class T>
void GaussianShapeR(OrdImage<T>& image, const XYCoord& centre, double r, double max);

}  // namespace QZ_Korvcore_V3
