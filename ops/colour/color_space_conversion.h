#pragma once
// Conversions between the RGB, HSV and YUV colour models and between their 8-bit and 16-bit
// forms. Each image conversion resizes dest to src and converts pixel i of src into pixel i of
// dest; the fourth byte of an 888 result pixel is written as 0.

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// Width conversions: HSV hue and saturation rescale by 128, every other channel keeps its
// number (161616 to 888 keeps the low 8 bits).
void ConvertHSV161616To888Image(const HSV161616Image& src, HSV888Image& dest);
void ConvertHSV888To161616Image(const HSV888Image& src, HSV161616Image& dest);
void ConvertYUV161616To888Image(const YUV161616Image& src, YUV888Image& dest);
void ConvertYUV888To161616Image(const YUV888Image& src, YUV161616Image& dest);

// HSV and RGB: hue and saturation on the full scale of the width (255 or 32767).
void ConvertHSV888ToRGB888Image(const HSV888Image& src, RGB888Image& dest);
void ConvertHSV161616ToRGB161616Image(const HSV161616Image& src, RGB161616Image& dest);
void ConvertRGB888ToHSVImage(const RGB888Image& src, HSV888Image& dest);
void ConvertRGB161616ToHSVImage(const RGB161616Image& src, HSV161616Image& dest);

// YUV and RGB: the integer BT.601 forms, the same numbers for both widths.
void ConvertRGB888ToYUVImage(const RGB888Image& src, YUV888Image& dest);
void ConvertRGB161616ToYUVImage(const RGB161616Image& src, YUV161616Image& dest);
void ConvertYUV888ToRGB888Image(const YUV888Image& src, RGB888Image& dest);
void ConvertYUV161616ToRGB161616Image(const YUV161616Image& src, RGB161616Image& dest);

// Single-pixel forms. The HSV-to-RGB forms raise "internal error" for a hue that reads negative.
RGB888Pixel ConvertHSV888ToRGB888Pixel(const HSV888Pixel& hsv);
RGB161616Pixel ConvertHSV161616ToRGB161616Pixel(const HSV161616Pixel& hsv);
HSV888Pixel ConvertRGB888ToHSV888Pixel(const RGB888Pixel& rgb);
RGB888Pixel ConvertYUV888ToRGB888Pixel(const YUV888Pixel& yuv);

}  // namespace QZ_Korvcore_V3
