#pragma once
// Regular patterns of one value: a grid of equal filled rectangles, or a grid of full-length
// vertical and horizontal lines.

#include "core/image.h"
#include "core/transform_options.h"
#include "core/xy_coord.h"

namespace QZ_Korvcore_V3 {

// Blocks of height x width pixels with their top-left corners at leftTop + (i * repeatX,
// k * repeatY) inside the image, clipped at the right and bottom edges. A repeat of 0 draws one
// block in that direction. Refused before anything changes: a negative leftTop ("leftTop.x or
// leftTop.y < 0"), then a negative repeat.
template <class T>
void BlockPattern(NumImage<T>& image, const XYCoord& leftTop, int height, int width, const T& value, int repeatX,
                  int repeatY, ZeroOrOriginal zeroOrOriginal);

// Whole columns at startX, startX + repeatX, ... and whole rows at startY, startY + repeatY, ...
// A repeat of 0 draws one line in that direction. Refused before anything changes: a negative
// start ("startx or starty < 0"), then a negative repeat.
template <class T>
void LinePattern(NumImage<T>& image, int startX, int startY, const T& value, int repeatX, int repeatY,
                 ZeroOrOriginal zeroOrOriginal);

}  // namespace QZ_Korvcore_V3
