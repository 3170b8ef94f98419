#pragma once
// Point operations that exist only for integer images: logical not, remainder by a second image,
// shifts by powers of two and the 32-bit pixel sum.

#include <cstdint>

#include "core/image_classes.h"
#include "core/transform_options.h"

namespace QZ_Korvcore_V3 {

// In place: 0 becomes 1, every other value 0 (a logical, not a bitwise, negation).
template <class T>
void Not(IntImage<T>& image);

// dest = dest % src per pixel, truncating (the remainder has dest's sign). Where src is 0 dest
// becomes 0; the whole pass runs, then "divide by zero error" is raised.
template <class T>
void Remainder(IntImage<T>& dest, const IntImage<T>& src);

// Multiplies (ShiftLeft, wrapping in the pixel width) or divides (ShiftRight) every pixel by
// 2^nrshifts. Right shifts of Int16 and Int32 read the pixel's bits as unsigned. Counts at or
// above the pixel width give 0.
template <class T>
void ShiftPixel(IntImage<T>& image, int nrshifts, ShiftDir direction);

// The sum of all pixel values, wrapping modulo 2^32.
template <class T>
std::int32_t SumIntPixels(const IntImage<T>& image);

}  // namespace QZ_Korvcore_V3
