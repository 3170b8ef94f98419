#pragma once
// Conversion between the six ordinal pixel types by the plain numeric cast: floating values
// truncated toward zero to 32 bits, integers cut to their low bits, no scaling or clamping.

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// dest takes src's height and width; its NrChans and Connected setting stay as they were.
template <class S, class D>
void OrdImageTConversion(const OrdImage<S>& src, OrdImage<D>& dest);

}  // namespace QZ_Korvcore_V3
