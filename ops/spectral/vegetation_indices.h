#pragma once
// Normalised difference indices of two single-band images of one scene: NDVI from near
// infrared and red, NDRE from near infrared and red edge. (n - r) / (n + r) per pixel, in the
// destination's precision; where |n + r| is not above 2^-23 the caller's div0 is written.

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// Pixels are paired by index: only the pixel counts of nir and red must agree. dest takes
// nir's size. Errors are named NDVI for both operations.
template <class T, class R>
void NDVI(const OrdImage<T>& nir, const OrdImage<T>& red, RealImage<R>& dest, R div0);

template <class T, class R>
void NDRE(const OrdImage<T>& nir, const OrdImage<T>& redEdge, RealImage<R>& dest, R div0);

}  // namespace QZ_Korvcore_V3
