#pragma once
// Hue similarity map of an HSV image: 1 at the reference hue, falling linearly to 0 half way
// round the hue circle; pixels too dark or too grey for a meaningful hue get a fixed value.

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// P is HSV888Pixel (hue circle 255, parameters unsigned 8-bit) or HSV161616Pixel (32767,
// signed 16-bit); dest (FloatImage or DoubleImage) takes src's size. A pixel whose V is below
// minValue or whose S is below minSaturation gets value.
template <class P, class R>
void NormaliseHue(const ColorImage<P>& src, typename P::Channel hue, typename P::Channel minValue,
                  typename P::Channel minSaturation, RealImage<R>& dest, float value);

}  // namespace QZ_Korvcore_V3
