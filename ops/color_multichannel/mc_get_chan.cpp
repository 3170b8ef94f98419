/*
 * Copies one band out of an interleaved image by walking the whole pixel store as a single run,
 * one stride per logical pixel.
 */
#include "ops/color_multichannel/mc_get_chan.h"

#include <cstdint>

#include "core/base/error.h"
#include "core/pixel_type_lists.h"
#include "ops/multichannel/fixed_bands.h"

namespace QZ_Korvcore_V3 {

template <class T>
void MCGetChan(const OrdImage<T>& src, OrdImage<T>& dest, int chan) {
    static constexpr const char* kName = "MCGetChan";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    // Tested before the resize, which would otherwise change src's own size, and needed for the
    // __restrict pointers below.
    if (dest.GetFirstPixelPtr() == src.GetFirstPixelPtr()) {
        return RaiseOrDefer(kName, "image and chan are the same image");
    }
    const std::int32_t bands = src.GetNrChans();
    if (chan < 0 || chan >= bands) return RaiseOrDefer(kName, "chan must be in [0..nrBands-1]");
    // A stored width of 12 with 3 bands gives 4 pixels per row.
    dest.ResizeUninitialised(HeightWidth(src.GetHeight(), src.GetWidth() / bands));  // every pixel is written
    if (!dest.IsInitialised()) return;  // allocation failure, already reported
    // A stride known when compiling: the loop then reads whole vectors and shuffles them.
    WithFixedBands(bands, [&](auto fixed) {
        constexpr int kBands = decltype(fixed)::value;
        // kBands is 0 when the count has no compiled stride; the run-time count then serves.
        const std::int64_t stride = kBands ? kBands : bands, n = dest.NrPixels();
        // With 3 bands and chan 1, the loop reads values 1, 4, 7 and so on.
        const T* __restrict from = src.GetFirstPixelPtr() + chan;
        T* __restrict to = dest.GetFirstPixelPtr();
#pragma omp simd
        for (std::int64_t i = 0; i < n; ++i) to[i] = from[i * stride];
    });
}

#define KORV_INSTANTIATE(T) template void MCGetChan(const OrdImage<T>&, OrdImage<T>&, int);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
