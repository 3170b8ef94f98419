#pragma once
// The whole image fetched once into the front end, for the tools that look at every pixel:
// sized from the image window's height and width, checked before anything is allocated.

#include <cstdint>
#include <string>

namespace Korvane {

// Values larger than this are refused before a buffer is sized for them.
inline constexpr std::int64_t kMaxToolBufferBytes = std::int64_t{1} << 31;

// The pixel count height x width; EServerInterface "image too large for this tool: <h>x<w>"
// when it is negative or the buffer of `bytesPerPixel` bytes a pixel would exceed the limit.
int CheckedPixelCount(std::int32_t height, std::int32_t width, int bytesPerPixel);

bool IsIntegerImageType(const std::string& type);
// The three 8-bit colour types, fetched as packed 32-bit values.
bool Is888ImageType(const std::string& type);
// The three 16-bit colour types.
bool Is161616ImageType(const std::string& type);

}  // namespace Korvane
