#include "ops/color_multichannel/mc_get_chan.h"

#include <cstdint>

#include "core/base/error.h"
#include "core/pixel_type_lists.h"

namespace QZ_Korvcore_V3 {

template <class T>
void MCGetChan(const OrdImage<T>& src, OrdImage<T>& dest, int chan) {
    static constexpr const char* kName = "MCGetChan";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    if (dest.GetFirstPixelPtr() == src.GetFirstPixelPtr()) {
        return RaiseOrDefer(kName, "image and chan are the same image");
    }
    const std::int32_t bands = src.GetNrChans();
    if (chan < 0 || chan >= bands) return RaiseOrDefer(kName, "chan must be in [0..nrBands-1]");
    dest.Resize(HeightWidth(src.GetHeight(), src.GetWidth() / bands));
    if (!dest.IsInitialised()) return;  // allocation failure, already reported
    const T* from = src.GetFirstPixelPtr() + chan;
    T* to = dest.GetFirstPixelPtr();
    const std::int64_t n = dest.NrPixels();
    for (std::int64_t i = 0; i < n; ++i) to[i] = from[i * bands];
}

#define KORV_INSTANTIATE(T) template void MCGetChan(const OrdImage<T>&, OrdImage<T>&, int);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
