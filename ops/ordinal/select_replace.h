#pragma once
// Replacement of selected pixel values of an ordinal image, in place. Comparisons are those of
// the pixel type: a NaN pixel or bound selects nothing.

#include <set>

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// Every pixel with low <= v <= high becomes value. Errors under "SetSelectedToValue": "image is
// not initialised", "low > high" (high below low; NaN bounds pass and select nothing).
template <class T>
void SetSelectedToValue(OrdImage<T>& image, T low, T high, T value);

// SetSelectedToValue(image, low, high, 0) after its own "image is not initialised" check under
// "RemoveSelectedLabels"; "low > high" comes under "SetSelectedToValue".
template <class T>
void RemoveSelectedLabels(OrdImage<T>& image, T low, T high);

// Every pixel equal to an element of selected becomes value; an empty set changes nothing.
// A NaN pixel counts as equal to every element, so only a set of one replaces it. selected must
// hold no NaN (it would break the set's order). "image is not initialised"
// under "SetMultiToValue".
template <class T>
void SetMultiToValue(OrdImage<T>& image, const std::set<T>& selected, T value);

}  // namespace QZ_Korvcore_V3
