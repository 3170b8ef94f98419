#include "ops/multichannel/mc_set_chan.h"

#include <algorithm>
#include <cstdint>

#include "core/base/error.h"
#include "core/pixel_type_lists.h"

namespace QZ_Korvcore_V3 {

namespace {
// The common band counts compiled fixed, so the strided stores unroll.
template <std::int64_t kBands, class T>
void StoreBandFixed(const T* __restrict from, T* __restrict to, std::int64_t n) {
    for (std::int64_t i = 0; i < n; ++i) to[i * kBands] = from[i];
}
template <class T>
void StoreBand(const T* from, T* to, std::int64_t n, std::int64_t bands) {
    switch (bands) {
        case 1: return StoreBandFixed<1>(from, to, n);
        case 2: return StoreBandFixed<2>(from, to, n);
        case 3: return StoreBandFixed<3>(from, to, n);
        case 4: return StoreBandFixed<4>(from, to, n);
        default:
            for (std::int64_t i = 0; i < n; ++i) to[i * bands] = from[i];
    }
}
}  // namespace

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
    StoreBand(chan.GetFirstPixelPtr(), image.GetFirstPixelPtr() + chanId, n, bands);
}

#define KORV_INSTANTIATE(T) template void MCSetChan(OrdImage<T>&, const OrdImage<T>&, int);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
