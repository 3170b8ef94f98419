/*
 * Guards whole-image buffers with a size check and sorts image type names into groups by exact,
 * case-sensitive comparison.
 */
#include "frontend/core/tools/pixel_buffers.h"

#include "frontend/core/link/server_interface.h"

namespace Korvane {

int CheckedPixelCount(std::int32_t height, std::int32_t width, int bytesPerPixel) {
    // The product is taken in 64 bits because 50000 x 50000 is 2500000000, past the 32-bit range.
    // At 4 bytes a pixel that image is refused, before the caller sizes a buffer.
    const std::int64_t pixels = std::int64_t{height} * width;
    if (height < 0 || width < 0 || pixels * bytesPerPixel > kMaxToolBufferBytes) {
        throw EServerInterface("image too large for this tool: " + std::to_string(height) + "x" +
                               std::to_string(width));
    }
    return static_cast<int>(pixels);
}

bool IsIntegerImageType(const std::string& type) {
    return type == "ByteImage" || type == "Int8Image" || type == "Int16Image" || type == "Int32Image";
}

bool Is888ImageType(const std::string& type) {
    return type == "RGB888Image" || type == "HSV888Image" || type == "YUV888Image";
}

bool Is161616ImageType(const std::string& type) {
    return type == "RGB161616Image" || type == "HSV161616Image" || type == "YUV161616Image";
}

}  // namespace Korvane
