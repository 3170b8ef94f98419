#pragma once
// A display picture of the core as a QImage that owns its pixels.

#include <QImage>

#include "frontend/core/windows/display_picture.h"

namespace KorvaneQt {

QImage ImageOf(const Korvane::DisplayPicture& picture);

}  // namespace KorvaneQt
