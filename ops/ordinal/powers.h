#pragma once
// Powers of the pixels of ordinal images, taken in double precision by std::pow and stored by
// the plain-cast rule: integer types truncate toward zero to 32 bits and keep the low bits
// (a power that is infinite, NaN or outside 32 bits truncates to -2147483648, low bits 0),
// FloatImage rounds to the nearest float.

#include <cstdint>

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// imageX[k] becomes pow(imageX[k], imageY[k]). imageY may be imageX itself. Errors under "Pow":
// "imageX is not initialised", "imageY is not initialised", "imageX and imageY should be of the
// same height and width".
template <class T>
void Pow(OrdImage<T>& imageX, const OrdImage<T>& imageY);

// image[k] becomes pow(image[k], value); "image is not initialised" under "PowPixel".
template <class T>
void PowPixel(OrdImage<T>& image, T value);

// 2 to the power n for 0 <= n <= 15, by way of the square root of 2 to the power 2n in single
// precision: 0 for every negative n, -2147483648 for every n from 16 on.
std::int32_t PowerOf2(std::int32_t n);

}  // namespace QZ_Korvcore_V3
