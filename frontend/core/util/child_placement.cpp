/*
 * Places child windows within an area, cascading new ones.
 */
#include "frontend/core/util/child_placement.h"

#include <algorithm>
#include <cstdint>

namespace Korvane {

ChildRect FitInArea(ChildRect wanted, int areaWidth, int areaHeight) {
    if (areaWidth <= 0 || areaHeight <= 0) return wanted;
    // Size is cut before position, so the upper bounds below cannot be negative, which std::clamp
    // needs.
    wanted.width = std::clamp(wanted.width, 0, areaWidth);
    wanted.height = std::clamp(wanted.height, 0, areaHeight);
    wanted.x = std::clamp(wanted.x, 0, areaWidth - wanted.width);
    wanted.y = std::clamp(wanted.y, 0, areaHeight - wanted.height);
    return wanted;
}

ChildRect Cascade::Next(int width, int height, int areaWidth, int areaHeight) {
    const std::int64_t at = std::int64_t{next_} * step_;
    const bool fits = at + width <= areaWidth && at + height <= areaHeight;
    const int offset = fits ? static_cast<int>(at) : 0;
    // After a restart the child takes place 0, so the next is 1.
    next_ = fits ? next_ + 1 : 1;
    return FitInArea({offset, offset, width, height}, areaWidth, areaHeight);
}

}  // namespace Korvane
