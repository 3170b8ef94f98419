#pragma once
// The size limits every image obeys: fewer than 2^31 pixels (pixel positions are 32-bit) and
// a row of bytes that fits a signed 32-bit count. Checked in 64-bit arithmetic before any
// allocation, for sizes that come from commands, files and peers alike.

#include <cstdint>
#include <string>

namespace QZ_Korvcore_V3 {

inline bool ImageSizeAllowed(std::int64_t height, std::int64_t width, std::int64_t pixelSize) {
    if (height < 1 || width < 1 || pixelSize < 1) return false;
    if (height >= (std::int64_t{1} << 31) || width >= (std::int64_t{1} << 31)) return false;
    if (height * width >= (std::int64_t{1} << 31)) return false;
    return width * pixelSize < (std::int64_t{1} << 31);
}

inline std::string ImageTooLargeMessage(std::int64_t height, std::int64_t width) {
    return "image of " + std::to_string(height) + " x " + std::to_string(width) +
           " pixels is too large (height x width must stay below 2^31)";
}

}  // namespace QZ_Korvcore_V3
