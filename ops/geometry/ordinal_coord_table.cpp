/*
 * Collects the coordinates of the pixels inside a closed value range in one pass over the image,
 * reusing the caller's table for the result.
 */
#include "ops/geometry/ordinal_coord_table.h"

#include <cstdint>

#include "core/base/error.h"
#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

template <class T>
int XYCoordTabFromImage(const NumImage<T>& image, XYCoordTab& tab, T low, T high) {
    if (!image.IsInitialised()) RaiseOrDefer("XYCoordTabFromImage", "image is not initialised");
    // Reached uninitialised only inside a parallel region, where the error was deferred.
    tab.clear();
    if (!image.IsInitialised()) return 0;
    const std::int32_t height = image.GetHeight(), width = image.GetWidth();
    const T* p = image.GetFirstPixelPtr();
    // p advances with x and is not reset at a row's start, so it relies on rows stored without
    // gaps between them.
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x, ++p)
            if (low <= *p && *p <= high) tab.push_back(XYCoord{x, y});
    return static_cast<int>(tab.size());
}

#define KORV_INSTANTIATE(T) template int XYCoordTabFromImage(const NumImage<T>&, XYCoordTab&, T, T);
// The template body is visible only here, so another pixel type needs its own line.
KORV_INSTANTIATE(char)
KORV_INSTANTIATE(unsigned char)
KORV_INSTANTIATE(short)
KORV_INSTANTIATE(int)
KORV_INSTANTIATE(float)
KORV_INSTANTIATE(double)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
