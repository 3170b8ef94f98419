#pragma once
// The logical not of a 16-bit integer image.

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// A new image of the source's size: 1 where the source pixel is 0, else 0. Connectivity flips
// between EightConnected and FourConnected; NotConnected stays.
Int16Image operator!(const Int16Image& src);

}  // namespace QZ_Korvcore_V3
