/*
 * Validates its input, then hands the work along the band axis to the shared walks. The three
 * differences go through BandDifference, which sizes dest and runs the given kernel on each
 * logical pixel. The mean runs a kernel per band into a one-row dest, and the stretch brings its
 * limits to one pair per band before it changes the image in place.
 */
#include "ops/multichannel/band_derivatives.h"

#include <cstddef>
#include <cstdint>

#include "base/error.h"
#include "core/pixel_type_lists.h"
#include "ops/multichannel/band_stretch.h"
#include "ops/multichannel/mc_for_each.h"
#include "ops/multichannel/mc_kernels.h"

namespace QZ_Korvcore_V3 {

namespace {
// The shared frame of the three differences: dest sized and banded like src, so a new dest has
// the pixels the walk requires, then the kernel per logical pixel.
template <template <class> class Kernel, class T>
void BandDifference(const char* name, const OrdImage<T>& src, OrdImage<T>& dest) {
    // Both refusals come before dest is touched, so a refused call leaves it as it was.
    if (!src.IsInitialised()) return RaiseOrDefer(name, "src is not initialised");
    const std::int32_t bands = src.GetNrChans();
    if (bands < 1) return RaiseOrDefer(name, "nrBands < 1");
    // A dest that shares src's pixels goes to the walk with its size and band count untouched.
    if (dest.GetFirstPixelPtr() != src.GetFirstPixelPtr()) {
        dest.Resize(src.GetHeightWidth());
        dest.SetNrChans(bands);
    }
    MCForEachPixel(src, dest, Kernel<T>{bands});
}
}  // namespace

template <class T>
void MC1stDerivative2(const OrdImage<T>& src, OrdImage<T>& dest) {
    BandDifference<FirstDerivative2Kernel>("MC1stDerivative2", src, dest);
}

template <class T>
void MC1stDerivative(const OrdImage<T>& src, OrdImage<T>& dest) {
    BandDifference<FirstDerivativeKernel>("MC1stDerivative", src, dest);
}

template <class T>
void MC2ndDerivative(const OrdImage<T>& src, OrdImage<T>& dest) {
    BandDifference<SecondDerivativeKernel>("MC2ndDerivative", src, dest);
}

template <class T>
void MCAvg(const OrdImage<T>& src, OrdImage<T>& dest) {
    static constexpr const char* kName = "MCAvg";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    // Tested before the Resize below, which would act on the very values still to be averaged.
    if (dest.GetFirstPixelPtr() == src.GetFirstPixelPtr())
        return RaiseOrDefer(kName, "src and dest are the same image");
    const std::int32_t bands = src.GetNrChans();
    if (bands < 1) return RaiseOrDefer(kName, "nrBands < 1");
    // Sized here so a new dest holds the pixels the walk requires.
    dest.Resize(HeightWidth(1, bands));
    MCForEachChan(src, dest, AverageKernel<T>{});
}

template <class T>
void MCContrastStretch(OrdImage<T>& image, const std::vector<T>& low, const std::vector<T>& high) {
    static constexpr const char* kName = "MCContrastStretch";
    if (!image.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    const std::int32_t bands = image.GetNrChans();
    // A band count below 1 becomes 0, since a negative one would turn into a huge size_t in the
    // cast.
    const auto n = static_cast<std::size_t>(bands < 1 ? 0 : bands);
    std::vector<T> lows, highs;
    // With 3 bands, low {0} and high {200} become {0, 0, 0} and {200, 200, 200}. Further high
    // values are ignored, and an empty high counts as 0.
    if (low.size() == 1) {
        lows.assign(n, low[0]);
        highs.assign(n, high.empty() ? T{} : high[0]);
    } else {
        // With no bands n is 0 and two empty lists would match it, hence the separate test of
        // bands.
        if (bands < 1 || low.size() != n || high.size() != n)
            return RaiseOrDefer(kName, "low and high should have 1 or nrOfBands value(s)");
        lows = low;
        highs = high;
    }
    // Only the single low value gets here without bands; returning also keeps the division below
    // from dividing by zero.
    if (bands < 1) return;  // no band to stretch
    // A row narrower than one logical pixel leaves the band images without pixels.
    if (image.GetWidth() / bands < 1) return RaiseOrDefer("ContrastStretch", "image is not initialised");
    StretchEachBand(image, lows, highs);
}

// The template bodies are visible only here, so a new operation needs its line in this list or its
// callers will not link.
#define KORV_INSTANTIATE(T)                                                             \
    template void MC1stDerivative2(const OrdImage<T>&, OrdImage<T>&);                   \
    template void MC1stDerivative(const OrdImage<T>&, OrdImage<T>&);                    \
    template void MC2ndDerivative(const OrdImage<T>&, OrdImage<T>&);                    \
    template void MCAvg(const OrdImage<T>&, OrdImage<T>&);                              \
    template void MCContrastStretch(OrdImage<T>&, const std::vector<T>&, const std::vector<T>&);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
