#pragma once
// The primitive conversions between ordinal (grey-value) images and RGB images, and between
// the 8-bit and 16-bit RGB images. Each resizes dest to src. The grey value of a colour pixel
// is (30 R + 59 G + 11 B + 50) / 100 in integers.

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// R = G = B = the value limited to 0..255 (floating values truncated first); byte 3 = 0.
template <class T>
void ConvertOrdToRGB888Image(const OrdImage<T>& src, RGB888Image& dest);

// R = G = B = the low 16 bits of the value (floating values truncated to 32 bits first).
template <class T>
void ConvertOrdToRGB161616Image(const OrdImage<T>& src, RGB161616Image& dest);

// The grey value, 0..255, in the destination type (an Int8Image reads it as signed).
template <class T>
void ConvertRGB888ToOrdImage(const RGB888Image& src, OrdImage<T>& dest);

// The grey value of the signed channels, -32767..32767; for short, int, float and double only.
template <class T>
void ConvertRGB161616ToOrdImage(const RGB161616Image& src, OrdImage<T>& dest);

// Each channel widened, no scaling.
void ConvertRGB888To161616Image(const RGB888Image& src, RGB161616Image& dest);

// Each channel's low 8 bits, no scaling or clamping; byte 3 = 0.
void ConvertRGB161616To888Image(const RGB161616Image& src, RGB888Image& dest);

}  // namespace QZ_Korvcore_V3
