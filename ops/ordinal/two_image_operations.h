#pragma once
// Pixel-by-pixel combinations of two ordinal images of one type and size: dest changes in place
// from its own pixel and the source pixel of equal index. Each checks, in this order, "src is
// not initialised", "src and dest are the same image" (one pixel buffer) and "height and/or
// width do not match" under its own name, before any pixel changes.

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// The larger minus the smaller, in the pixel type's width: integer magnitudes above the type's
// largest value wrap around (Int8Image 127 and -128 give -1).
template <class T>
void Difference(OrdImage<T>& dest, const OrdImage<T>& src);

// d when d > s, else s: a NaN on either side gives s.
template <class T>
void Max(OrdImage<T>& dest, const OrdImage<T>& src);

// d when d < s, else s: a NaN on either side gives s.
template <class T>
void Min(OrdImage<T>& dest, const OrdImage<T>& src);

// (d + s) / 2 truncated toward zero for the integer types, the Int32Image sum wrapping modulo
// 2^32 first; (s + d) * 0.5 in the pixel's own precision for the real types.
template <class T>
void Mean(OrdImage<T>& dest, const OrdImage<T>& src);

// True when the largest Difference of i1 and i2 is at most diff in the pixel type's order (false
// when either is NaN). i1 and i2 may be one image; neither changes.
template <class T>
bool IsTheSame(const OrdImage<T>& i1, const OrdImage<T>& i2, T diff);

}  // namespace QZ_Korvcore_V3
