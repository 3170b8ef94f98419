#include "ops/multichannel/mc_get_chan.h"

#include <cstdint>
#include <type_traits>

#include "base/error.h"
#include "core/pixel_type_lists.h"

namespace QZ_Korvcore_V3 {

namespace {
// to[i] = from[i * stride] for i < n.
template <class Stride, class T>
void TakeEvery(Stride stride, const T* __restrict from, T* __restrict to, std::int64_t n) {
    const std::int64_t step = stride;
#pragma omp simd
    for (std::int64_t i = 0; i < n; ++i) to[i] = from[i * step];
}
}  // namespace

template <class T>
void MCGetChan(const OrdImage<T>& src, OrdImage<T>& dest, int chan) {
    static constexpr const char* kName = "MCGetChan";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    if (dest.GetFirstPixelPtr() == src.GetFirstPixelPtr()) {
        return RaiseOrDefer(kName, "image and chan are the same image");
    }
    const std::int32_t bands = src.GetNrChans();
    if (chan < 0 || chan >= bands) return RaiseOrDefer(kName, "chan must be in [0..nrBands-1]");
    dest.ResizeUninitialised(HeightWidth(src.GetHeight(), src.GetWidth() / bands));  // every pixel is written
    if (!dest.IsInitialised()) return;  // allocation failure, already reported
    // A stride known when compiling for the usual band counts: the loop then reads whole vectors
    // and shuffles them.
    const T* from = src.GetFirstPixelPtr() + chan;
    T* to = dest.GetFirstPixelPtr();
    const std::int64_t n = dest.NrPixels();
    switch (bands) {
        case 1: return TakeEvery(std::integral_constant<std::int64_t, 1>{}, from, to, n);
        case 2: return TakeEvery(std::integral_constant<std::int64_t, 2>{}, from, to, n);
        case 3: return TakeEvery(std::integral_constant<std::int64_t, 3>{}, from, to, n);
        case 4: return TakeEvery(std::integral_constant<std::int64_t, 4>{}, from, to, n);
        default: return TakeEvery(static_cast<std::int64_t>(bands), from, to, n);
    }
}

#define KORV_INSTANTIATE(T) template void MCGetChan(const OrdImage<T>&, OrdImage<T>&, int);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
