#pragma once
// An ordinal image coloured through a look-up table held in a colour image: entry k of the
// table is the table image's k-th pixel, row after row, copied whole into the result.

#include "base/enum_registry.h"
#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// FC_Stretch first stretches the source's value range onto the whole table; FC_NoStretch uses
// the values as table positions.
enum class FalseColorStretch : int { FC_Stretch, FC_NoStretch };

// dest takes src's size; pixel k is the table entry at src's value k converted to a 16-bit
// integer (after the stretch onto 0 .. entries - 1 when asked), positions below 0 taken as 0
// and above the last as the last. The table needs 3 to 32767 entries.
template <class T, class P>
void ConvertToFalseColorImage(const OrdImage<T>& src, const ColorImage<P>& lut, ColorImage<P>& dest,
                              FalseColorStretch stretch);

// The values low..high spread over the table: a copy of src has low subtracted and is
// multiplied by entries / (high - low), a whole-number quotient for the integer types, in the
// pixel type's own arithmetic; the copy is then coloured without stretch. high must differ
// from low.
template <class T, class P>
void RangeToFalseColor(const OrdImage<T>& src, const ColorImage<P>& lut, ColorImage<P>& dest, T low, T high);

}  // namespace QZ_Korvcore_V3

KORV_ENUM_NAMES(FalseColorStretch, "FC_Stretch FC_NoStretch");
