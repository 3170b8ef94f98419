#pragma once
// Moving the three channels of a colour image to and from three ordinal images. No scaling or
// saturation: values are cut to the low bits of the target, floating values truncated first.

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// first, second and third take src's size and its first, second and third channel (R, G, B of
// an RGB image; 16-bit channels read as signed).
template <class P, class T>
void Extract3Channels(const ColorImage<P>& src, OrdImage<T>& first, OrdImage<T>& second, OrdImage<T>& third);

// dest takes chan1's size and its first, second and third channel from chan1, chan2 and chan3;
// the fourth byte of an 888 pixel is left as it was.
template <class T, class P>
void Merge3Channels(const OrdImage<T>& chan1, const OrdImage<T>& chan2, const OrdImage<T>& chan3,
                    ColorImage<P>& dest);

}  // namespace QZ_Korvcore_V3
