#pragma once
// One channel of a colour image to and from an ordinal image. Channel 0, 1 and 2 are the first,
// second and third channel (R, G, B of an RGB image). Values are not scaled or saturated: they
// are cut to the low bits of the target, floating values truncated toward zero first, and
// 16-bit channels read as signed.

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// dest takes src's size and channel chanNr of every pixel.
template <class P, class T>
void Extract1Channels(const ColorImage<P>& src, int chanNr, OrdImage<T>& dest);

// image takes chan's size and chan's values in channel chanNr; the other channels keep their
// values when the size was already chan's, and are 0 in a newly sized image.
template <class P, class T>
void Merge1Channel(ColorImage<P>& image, const OrdImage<T>& chan, int chanNr);

}  // namespace QZ_Korvcore_V3
