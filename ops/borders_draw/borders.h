#pragma once
// Framing an image: borders of one value, or borders that repeat the nearest edge pixel; and
// the size of the framed image.

#include "core/image.h"
#include "core/mask.h"

namespace QZ_Korvcore_V3 {

// (top + height + bottom) by (left + width + right). Negative widths, and sums that no image
// size can hold, are refused under the function's name.
HeightWidth AddBorderHW(const Image& image, int top, int left, int right, int bottom);
HeightWidth ExtendBorderHW(const Image& image, int top, int left, int right, int bottom);
// The widths that let the mask, laid with its origin on any source pixel, lie inside the result:
// orgY above, orgX left, width - orgX - 1 right, height - orgY - 1 below.
HeightWidth ExtendBorderHW(const Image& image, const MaskBase& mask);

// dest becomes src framed by `value`, src's top-left pixel at (left, top). An integer dest takes
// src's connectivity. Every check comes before dest changes.
template <class T>
void AddBorder(const NumImage<T>& src, NumImage<T>& dest, int top, int left, int right, int bottom, const T& value);

// dest becomes src framed by its own edge pixels: pixel (x, y) of dest is src's pixel at the
// column and row clamped into src. dest keeps its connectivity.
template <class T>
void ExtendBorder(const NumImage<T>& src, NumImage<T>& dest, int top, int left, int right, int bottom);
template <class T>
void ExtendBorder(const NumImage<T>& src, NumImage<T>& dest, const MaskBase& mask);

}  // namespace QZ_Korvcore_V3
