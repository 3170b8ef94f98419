/*
 * Copies pixels row by row between the core's tightly packed pictures and QImage, whose rows are
 * reached through scan lines.
 */
#include "frontend/qt/image/picture_image.h"

#include <cstdint>
#include <cstring>

namespace KorvaneQt {

QImage ToQImage(const Korvane::Picture& picture) {
    // A size without pixels gives a null QImage, which FromQImage turns back into a 0 by 0
    // picture.
    if (picture.width <= 0 || picture.height <= 0) return {};
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    for (int row = 0; row < picture.height; ++row) {
        // At width 5, row 2 starts at pixel 10 and 20 bytes are copied. The cast comes before the
        // multiplication so that the offset is not computed in int.
        std::memcpy(image.scanLine(row), picture.pixels.data() + static_cast<std::size_t>(row) * picture.width,
                    static_cast<std::size_t>(picture.width) * 4);
    }
    return image;
}

Korvane::Picture FromQImage(const QImage& source) {
    const QImage image = source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
    Korvane::Picture picture;
    picture.height = image.height();
    picture.width = image.width();
    picture.pixels.resize(static_cast<std::size_t>(picture.height) * picture.width);
    for (int row = 0; row < picture.height; ++row) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(row));
        for (int col = 0; col < picture.width; ++col) {
            // Inverting raster operations also flip the unused alpha byte.
            picture.pixels[static_cast<std::size_t>(row) * picture.width + col] = line[col] | 0xff000000u;
        }
    }
    return picture;
}

}  // namespace KorvaneQt
