#pragma once
// A picture of the core as a QImage that owns its pixels, and back.

#include <QImage>

#include "frontend/core/image/display_picture.h"

namespace KorvaneQt {

QImage ToQImage(const Korvane::Picture& picture);
Korvane::Picture FromQImage(const QImage& source);

}  // namespace KorvaneQt
