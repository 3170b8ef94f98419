#pragma once
// The words by which commands and files name the fourteen image types.

#include <array>
#include <string_view>

#include "core/image.h"

namespace QZ_Korvcore_V3 {

inline constexpr std::array<std::string_view, 14> kImageTypeNames = {
    "ByteImage",     "Int8Image",        "Int16Image",        "Int32Image",
    "FloatImage",    "DoubleImage",      "ComplexFloatImage", "ComplexDoubleImage",
    "RGB888Image",   "RGB161616Image",   "HSV888Image",       "HSV161616Image",
    "YUV888Image",   "YUV161616Image"};

// The type word of a type; empty for ImageType::None.
inline constexpr std::string_view ImageTypeName(ImageType type) {
    const auto i = static_cast<std::size_t>(type);
    return i < kImageTypeNames.size() ? kImageTypeNames[i] : std::string_view{};
}

}  // namespace QZ_Korvcore_V3
