#pragma once
// The two walks every band operation is built on. MCForEachPixel hands a kernel the band values
// of each logical pixel of a source and the place of the same pixel in a destination;
// MCForEachChan takes an image apart band by band as one-band images, in place, band to band,
// or band to one value each. Both run on the calling thread, pixels in storage order and bands
// ascending; operations called inside a kernel may run their own parallel loops.

#include <cstdint>

#include "base/error.h"
#include "core/image_classes.h"
#include "ops/multichannel/mc_get_chan.h"
#include "ops/multichannel/mc_set_chan.h"

namespace QZ_Korvcore_V3 {

// kernel(const T* srcBands, T* destBands) once per logical pixel. dest must hold pixels; it is
// resized to src's height and stored width and takes src's NrChans. Values are grouped by
// NrChans in storage order, so a trailing incomplete group is not visited. A kernel may also
// offer Leading(from, to, n): the same for the first pixels of n, returning how many it did.
template <class T, class Kernel>
void MCForEachPixel(const OrdImage<T>& src, OrdImage<T>& dest, Kernel kernel) {
    static constexpr const char* kName = "MCForEachPixel";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    if (!dest.IsInitialised()) return RaiseOrDefer(kName, "dest is not initialised");
    if (dest.GetFirstPixelPtr() == src.GetFirstPixelPtr())
        return RaiseOrDefer(kName, "src and dest are the same image");
    const std::int32_t bands = src.GetNrChans();
    // Below one band no logical pixel exists: nothing to group, nothing to divide by.
    if (bands < 1) return RaiseOrDefer(kName, "nrBands < 1");
    dest.Resize(src.GetHeightWidth());
    if (!dest.IsInitialised()) return;  // allocation failure, already reported
    dest.SetNrChans(bands);
    const std::int64_t n = src.NrPixels() / bands;
    const T* from = src.GetFirstPixelPtr();
    T* to = dest.GetFirstPixelPtr();
    // A kernel with a form for many pixels at once (Leading) does the first of them that way.
    std::int64_t i = 0;
    if constexpr (requires { kernel.Leading(from, to, n); }) i = kernel.Leading(from, to, n);
    for (; i < n; ++i) kernel(from + i * bands, to + i * bands);
}

namespace mc_detail {
template <class K, class T>
concept InPlaceKernel = requires(K k, int band, OrdImage<T>& b) { k(band, b); };
template <class K, class T>
concept BandToBandKernel = requires(K k, int band, const OrdImage<T>& s, OrdImage<T>& d) { k(band, s, d); };
template <class K, class T>
concept BandToValueKernel = requires(K k, int band, const OrdImage<T>& s, T* values) { k(band, s, values); };

inline constexpr const char* kForEachChan = "MCForEachChan";

// False after raising (or deferring) the refusal of a pair the two-image forms cannot walk.
template <class T>
bool CanWalk(const OrdImage<T>& src, const OrdImage<T>& dest) {
    const char* refusal = nullptr;
    if (!src.IsInitialised()) refusal = "src is not initialised";
    else if (!dest.IsInitialised()) refusal = "dest is not initialised";
    else if (dest.GetFirstPixelPtr() == src.GetFirstPixelPtr()) refusal = "src and dest are the same image";
    if (refusal == nullptr) return true;
    RaiseOrDefer(kForEachChan, refusal);
    return false;
}
}  // namespace mc_detail

// In place: kernel(band, bandImage) may change the band image, which is then written back; it
// must keep the band image's size.
template <class T, class Kernel>
    requires mc_detail::InPlaceKernel<Kernel, T>
void MCForEachChan(OrdImage<T>& image, Kernel kernel) {
    if (!image.IsInitialised()) return RaiseOrDefer(mc_detail::kForEachChan, "image is not initialised");
    const std::int32_t bands = image.GetNrChans();
    OrdImage<T> band;
    for (std::int32_t b = 0; b < bands; ++b) {
        MCGetChan(image, band, b);
        kernel(b, band);
        MCSetChan(image, band, b);
    }
}

// Band to band: kernel(band, srcBand, destBand) gives destBand dest's logical size, and it is
// written into band b of dest. dest is neither resized nor given a band count here.
template <class T, class Kernel>
    requires mc_detail::BandToBandKernel<Kernel, T>
void MCForEachChan(const OrdImage<T>& src, OrdImage<T>& dest, Kernel kernel) {
    if (!mc_detail::CanWalk(src, dest)) return;
    const std::int32_t bands = src.GetNrChans();
    OrdImage<T> srcBand;
    OrdImage<T> destBand;
    for (std::int32_t b = 0; b < bands; ++b) {
        MCGetChan(src, srcBand, b);
        kernel(b, srcBand, destBand);
        MCSetChan(dest, destBand, b);
    }
}

// Band to values: dest becomes 1 x NrChans (its own NrChans kept) and kernel(band, srcBand,
// values) writes values[band].
template <class T, class Kernel>
    requires mc_detail::BandToValueKernel<Kernel, T>
void MCForEachChan(const OrdImage<T>& src, OrdImage<T>& dest, Kernel kernel) {
    if (!mc_detail::CanWalk(src, dest)) return;
    const std::int32_t bands = src.GetNrChans();
    if (bands < 1) return RaiseOrDefer(mc_detail::kForEachChan, "nrBands < 1");
    dest.Resize(HeightWidth(1, bands));
    if (!dest.IsInitialised()) return;  // allocation failure, already reported
    OrdImage<T> band;
    for (std::int32_t b = 0; b < bands; ++b) {
        MCGetChan(src, band, b);
        kernel(b, band, dest.GetFirstPixelPtr());
    }
}

}  // namespace QZ_Korvcore_V3
