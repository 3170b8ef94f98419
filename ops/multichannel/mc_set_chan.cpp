#include "ops/multichannel/mc_set_chan.h"

#include <algorithm>
#include <cstdint>

#include "core/base/error.h"
#include "core/pixel_type_lists.h"

namespace QZ_Korvcore_V3 {

template <class T>
void MCSetChan(OrdImage<T>& image, const OrdImage<T>& chan, int chanId) {
    static constexpr const char* kName = "MCSetChan";
    if (!image.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    if (chan.GetFirstPixelPtr() == image.GetFirstPixelPtr())
        return RaiseOrDefer(kName, "image and chan are the same image");
    const std::int32_t bands = image.GetNrChans();
    if (chanId < 0 || chanId >= bands) return RaiseOrDefer(kName, "chan must be in [0..nrBands-1]");
    // Whole logical pixels only, so the last write stays inside the image.
    const std::int64_t n = std::min(chan.NrPixels(), image.NrPixels() / bands);
    const T* from = chan.GetFirstPixelPtr();
    T* to = image.GetFirstPixelPtr() + chanId;
    for (std::int64_t i = 0; i < n; ++i) to[i * bands] = from[i];
}

#define KORV_INSTANTIATE(T) template void MCSetChan(OrdImage<T>&, const OrdImage<T>&, int);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
