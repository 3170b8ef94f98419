#pragma once
// Demosaicing of raw colour-filter-array frames (one sample per pixel behind a 2 x 2 Bayer
// pattern) into RGB images, and the pattern placement of a region cut out of such a frame.

#include "base/enum_registry.h"
#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// The placement of the Bayer pattern: the filter colours of the first two pixels of row 0.
enum class CFAType : int { BayerGB, BayerGR, BayerBG, BayerRG };

// Every pixel keeps its own sample in its filter's channel and gets the two others as the mean
// (C integer division) of the nearest samples of those colours inside the image. Channels keep
// the low bits of the computed values; the fourth byte of an RGB888 pixel is written as 0.
// src must be at least 3 x 3.
template <class T, class P>
void ConvertCFAToRGBImage(const IntImage<T>& src, ColorImage<P>& dest, CFAType cfa);

// The placement in a sub-image whose top-left pixel is at column topleftX, row topleftY.
CFAType CFATypeROIConversion(CFAType cfa, int topleftX, int topleftY);

}  // namespace QZ_Korvcore_V3

template <>
struct QZ_Util::EnumNames<QZ_Korvcore_V3::CFAType> {
    static constexpr const char* key = "enum QZ_Korvcore_V3::CFAType";
    static constexpr const char* list = "BayerGB BayerGR BayerBG BayerRG";
};
