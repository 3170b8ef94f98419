#pragma once
// The clearing every drawing operation does first when asked to.

#include "core/transform_options.h"
#include "ops/borders_draw/fill_and_count.h"

namespace QZ_Korvcore_V3 {

// ZeroImage: every pixel becomes the zero pixel (all channels, both parts).
template <class T>
void ClearFirst(NumImage<T>& image, ZeroOrOriginal zeroOrOriginal) {
    if (zeroOrOriginal == ZeroOrOriginal::ZeroImage) SetAllPixels(image, T{});
}

}  // namespace QZ_Korvcore_V3
