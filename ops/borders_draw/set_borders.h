#pragma once
// Giving the outermost row or column on chosen sides of an image one value.

#include "core/image.h"
#include "core/transform_options.h"

namespace QZ_Korvcore_V3 {

// The one-pixel frame on the sides `border` names becomes `pixel`; a value outside the nine
// sides sets nothing.
template <class T>
void SetBorders(NumImage<T>& image, const T& pixel, Border border);

}  // namespace QZ_Korvcore_V3
