/*
 * Scans an image once and collects the coordinates of the pixels equal to a given value, compiled
 * here for each listed pixel type.
 */
#include "ops/geometry/coord_tables.h"

#include <cstdint>

#include "base/error.h"
#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

template <class T>
int XYCoordTabFromImage(const NumImage<T>& image, XYCoordTab& tab, T pixel) {
    if (!image.IsInitialised()) RaiseOrDefer("XYCoordTabFromImage", "image is not initialised");
    // Reached uninitialised only inside a parallel region, where the error was deferred.
    tab.clear();
    if (!image.IsInitialised()) return 0;
    const std::int32_t height = image.GetHeight(), width = image.GetWidth();
    const T* p = image.GetFirstPixelPtr();
    // p is never reset per row, so rows must lie without padding: at width 4, x = 1, y = 2 is read
    // at offset 9.
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x, ++p)
            if (*p == pixel) tab.push_back(XYCoord{x, y});
    return static_cast<int>(tab.size());
}

// The template body is visible only here, so a pixel type left out of the list fails at link time.
#define KORV_INSTANTIATE(T) template int XYCoordTabFromImage(const NumImage<T>&, XYCoordTab&, T);
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
