#include "ops/multichannel/mc_set_chan.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/multichannel/mc_set_chan.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <cstdint>

#include "base/error.h"
#include "core/pixel_bits.h"
#include "core/pixel_type_lists.h"
#include "simd/part_blend-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

// The common band counts compiled fixed: the band is blended into whole vectors of pixels (one
// band alone is the whole image).
template <class T>
void StoreBand(const T* from, T* to, std::int64_t n, std::int64_t bands, std::int64_t band) {
    const auto value = [from](std::int64_t i) { return from[i]; };
    switch (bands) {
        case 1: std::copy_n(from, n, to); return;
        case 2: return part_blend::StorePart<2>(to, n, band, value);
        case 3: return part_blend::StorePart<3>(to, n, band, value);
        case 4: return part_blend::StorePart<4>(to, n, band, value);
        default:
            for (std::int64_t i = 0; i < n; ++i) to[i * bands + band] = from[i];
    }
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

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
    // The values move as words of their size: one kernel per size.
    using W = pixel_bits::WordOf<T>;
    KORV_DISPATCH(StoreBand<W>)(reinterpret_cast<const W*>(chan.GetFirstPixelPtr()),
                                reinterpret_cast<W*>(image.GetFirstPixelPtr()), n, bands, chanId);
}

#define KORV_INSTANTIATE(T) template void MCSetChan(OrdImage<T>&, const OrdImage<T>&, int);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
