/*
 * Copies a display picture row by row, four bytes a pixel, into a new RGB32 image; a width or
 * height of zero or less gives a null image.
 */
#include "frontend/qt/windows/picture_image.h"

#include <cstring>

namespace KorvaneQt {

QImage ImageOf(const Korvane::DisplayPicture& picture) {
    if (picture.width <= 0 || picture.height <= 0) return {};
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 4;
    for (int y = 0; y < picture.height; ++y) {
        std::memcpy(image.scanLine(y), picture.pixels.data() + static_cast<std::size_t>(y) * picture.width, rowBytes);
    }
    return image;
}

}  // namespace KorvaneQt
