#pragma once
// The display look-up table a new image gets: a default per image type, kept for the life of
// the process and changeable per type.

#include <string>

#include "core/core_enums.h"
#include "core/image.h"

namespace QZ_Korvcore_V3 {

// An integer image holding exactly the values 0 and 1 gets Binary; every other integer, real or
// complex image its type's default; a colour image always Default.
DisplayLUT DefaultLUTForImage(const Image& image);

// typeName must be one of the fourteen type words exactly (case matters). A colour type's
// entry is stored but never used.
void SetDefaultLUTForImage(std::string typeName, DisplayLUT lut);

}  // namespace QZ_Korvcore_V3
