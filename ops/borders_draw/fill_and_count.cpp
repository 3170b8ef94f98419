#include "ops/borders_draw/fill_and_count.h"

#include <algorithm>
#include <cstring>

#include "core/base/error.h"
#include "core/base/parallel_loop.h"
#include "parallel/mcp_calib.h"

namespace QZ_Korvcore_V3 {

template <class T>
void SetAllPixels(NumImage<T>& image, const T& pixel) {
    if (!image.IsInitialised()) return RaiseOrDefer("SetAllPixels", "image is not initialised");
    const auto n = static_cast<std::int32_t>(image.NrPixels());
    T* pixels = image.GetFirstPixelPtr();
    const T value = pixel;
    ParallelRanges(UseParallel(OpCode::SetAllPixels, n), n, [=](std::int64_t begin, std::int64_t end) {
        std::fill(pixels + begin, pixels + end, value);
    });
}

void SetToZeros(Image& image) {
    if (!image.IsInitialised()) return RaiseOrDefer("SetToZeros", "image is not initialised");
    std::memset(image.GetBuf(), 0, static_cast<std::size_t>(image.GetBufSize()));
}

template <class T>
int CountPixel(const NumImage<T>& image, const T& pixel) {
    if (!image.IsInitialised()) {
        RaiseOrDefer("CountPixel", "image is not initialised");
        return 0;
    }
    const T* pixels = image.GetFirstPixelPtr();
    const auto n = static_cast<std::int32_t>(image.NrPixels());
    int count = 0;
    for (std::int32_t i = 0; i < n; ++i)
        if (pixels[i] == pixel) ++count;
    return count;
}

#define KORV_INSTANTIATE(T)                                  \
    template void SetAllPixels(NumImage<T>&, const T&);      \
    template int CountPixel(const NumImage<T>&, const T&);
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
