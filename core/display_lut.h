#pragma once
// The display look-up table a new image gets: a default per image type, kept for the life of
// the process and changeable per type.

#include <string>

#include "base/enum_registry.h"
#include "core/image.h"

namespace QZ_Korvcore_V3 {

// How an image is shown: the grey mapping of its values and the palette of its display bitmap.
enum class DisplayLUT : int { Default, Stretch, Clip, Binary, Labelled, FloatLinear, FloatLog };

// An integer image holding exactly the values 0 and 1 gets Binary; every other integer, real or
// complex image its type's default; a colour image always Default.
DisplayLUT DefaultLUTForImage(const Image& image);

// typeName must be one of the fourteen type words exactly (case matters). A colour type's
// entry is stored but never used.
void SetDefaultLUTForImage(std::string typeName, DisplayLUT lut);

}  // namespace QZ_Korvcore_V3

template <>
struct QZ_Util::EnumNames<QZ_Korvcore_V3::DisplayLUT> {
    static constexpr const char* key = "enum QZ_Korvcore_V3::DisplayLUT";
    static constexpr const char* list = "Default Stretch Clip Binary Labelled FloatLinear FloatLog";
};
