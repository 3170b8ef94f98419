/*
 * Copies one band out of interleaved pixels with a strided loop that Highway compiles once per
 * enabled CPU target. MCGetChan, compiled once, checks its arguments, sizes dest and dispatches to
 * the TakeChannel of the target chosen at run time. TakeChannel picks the stride and TakeEvery
 * does the copying.
 */
#include "ops/multichannel/mc_get_chan.h"

#undef HWY_TARGET_INCLUDE
// foreach_target.h includes this path again for each further target, so it must keep naming this
// very file.
#define HWY_TARGET_INCLUDE "ops/multichannel/mc_get_chan.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <cstdint>
#include <type_traits>

#include "base/error.h"
#include "core/pixel_type_lists.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

// to[i] = from[i * stride] for i < n.
template <class Stride, class T>
void TakeEvery(Stride stride, const T* __restrict from, T* __restrict to, std::int64_t n) {
    // An integral_constant converts to a compile-time constant here, while a plain int64 stays a
    // run-time stride.
    const std::int64_t step = stride;
#pragma omp simd
    for (std::int64_t i = 0; i < n; ++i) to[i] = from[i * step];
}

// A stride known when compiling for the usual band counts: the loop then reads whole vectors
// and shuffles them.
template <class T>
void TakeChannel(std::int32_t bands, const T* from, T* to, std::int64_t n) {
    switch (bands) {
        case 1: return TakeEvery(std::integral_constant<std::int64_t, 1>{}, from, to, n);
        case 2: return TakeEvery(std::integral_constant<std::int64_t, 2>{}, from, to, n);
        case 3: return TakeEvery(std::integral_constant<std::int64_t, 3>{}, from, to, n);
        case 4: return TakeEvery(std::integral_constant<std::int64_t, 4>{}, from, to, n);
        default: return TakeEvery(static_cast<std::int64_t>(bands), from, to, n);
    }
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

template <class T>
void MCGetChan(const OrdImage<T>& src, OrdImage<T>& dest, int chan) {
    static constexpr const char* kName = "MCGetChan";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    // Resizing dest would disturb src, and the __restrict pointers of TakeEvery require separate
    // buffers.
    if (dest.GetFirstPixelPtr() == src.GetFirstPixelPtr()) {
        return RaiseOrDefer(kName, "image and chan are the same image");
    }
    const std::int32_t bands = src.GetNrChans();
    // With bands below 1 no chan passes, so the division below never sees zero.
    if (chan < 0 || chan >= bands) return RaiseOrDefer(kName, "chan must be in [0..nrBands-1]");
    dest.ResizeUninitialised(HeightWidth(src.GetHeight(), src.GetWidth() / bands));  // every pixel is written
    if (!dest.IsInitialised()) return;  // allocation failure, already reported
    // Starting at value chan selects the band: with 3 bands and chan 1, pixel 2 reads value 2 * 3
    // + 1 = 7.
    KORV_DISPATCH(TakeChannel<T>)(bands, src.GetFirstPixelPtr() + chan, dest.GetFirstPixelPtr(), dest.NrPixels());
}

#define KORV_INSTANTIATE(T) template void MCGetChan(const OrdImage<T>&, OrdImage<T>&, int);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
