/*
 * Overwrites pixels of the given image directly, a row at a time on the calling thread and without
 * a scratch buffer. The two operations are independent; each reports an uninitialised image
 * through RaiseOrDefer and returns before touching a pixel.
 */
#include "ops/geometry/resample_deinterlace.h"

#include <cstdint>
#include <algorithm>
#include <cstring>

#include "base/error.h"
#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// The zero pixel of every type has all bits 0, so rows are cleared as bytes.
template <class T>
void Resample(NumImage<T>& image, int rate) {
    static constexpr const char* kName = "Resample";
    if (!image.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    // Also keeps a zero divisor out of i % rate below.
    if (rate < 1) return RaiseOrDefer(kName, "rate should be > 0");
    const std::int64_t height = image.GetHeight(), width = image.GetWidth();
    const auto rowBytes = static_cast<std::size_t>(width) * sizeof(T);
    for (std::int64_t i = 0; i < height; ++i) {
        T* row = image.GetFirstPixelPtr() + i * width;
        if (i % rate != 0) {
            std::memset(static_cast<void*>(row), 0, rowBytes);
            continue;
        }
        // The run between two kept pixels.
        for (std::int64_t j = 1; j < width; j += rate) {
            // With rate 3 and width 8 the runs are columns 1-2, 4-5 and 7, leaving 0, 3 and 6. At
            // rate 1 each run is empty.
            const std::int64_t run = std::min<std::int64_t>(rate - 1, width - j);
            std::memset(static_cast<void*>(row + j), 0, static_cast<std::size_t>(run) * sizeof(T));
        }
    }
}

template <class T>
void DeInterlace(NumImage<T>& image) {
    if (!image.IsInitialised()) return RaiseOrDefer("DeInterlace", "image is not initialised");
    const std::int64_t height = image.GetHeight(), width = image.GetWidth();
    const auto rowBytes = static_cast<std::size_t>(width) * sizeof(T);
    T* first = image.GetFirstPixelPtr();
    // The bound asks for both rows of a pair: height 5 copies row 0 to 1 and row 2 to 3, and row 4
    // has no partner.
    for (std::int64_t k = 0; 2 * k + 2 <= height; ++k)
        std::memcpy(static_cast<void*>(first + (2 * k + 1) * width), first + 2 * k * width, rowBytes);
}

#define KORV_INSTANTIATE(T)                            \
    template void Resample(NumImage<T>&, int);     \
    template void DeInterlace(NumImage<T>&);
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
