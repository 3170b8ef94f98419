#pragma once
// A colour image to a two-valued ordinal image by one value range per channel.

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// dest takes src's size; a pixel is 1 when its first channel lies in (low1, high1), its second
// in (low2, high2) and its third in (low3, high3), else 0. Both bounds count; a range whose low
// is above its high wraps round the ends of the scale (v <= high or v >= low), as a hue range
// across 0 does. Bounds are taken at the channel's width first: the low 8 bits unsigned for
// 8-bit channels, the low 16 bits signed for 16-bit ones.
template <class P, class T>
void Threshold3Channels(const ColorImage<P>& src, OrdImage<T>& dest, int low1, int high1, int low2, int high2,
                        int low3, int high3);

}  // namespace QZ_Korvcore_V3
