#include "ops/multichannel/band_zoom.h"

#include <cstdint>

#include "base/error.h"
#include "core/pixel_type_lists.h"
#include "ops/geometry/zoom_bands.h"
#include "ops/multichannel/band_checks.h"

namespace QZ_Korvcore_V3 {

template <class T>
void MCZoom(const OrdImage<T>& src, OrdImage<T>& dest, double factorX, double factorY,
            PixelInterpolation interpolation) {
    static constexpr const char* kName = "MCZoom";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    if (dest.GetFirstPixelPtr() == src.GetFirstPixelPtr())
        return RaiseOrDefer(kName, "src and dest are the same image");
    if (BandCountRefused(src, kName)) return;
    const std::int32_t bands = src.GetNrChans();
    const std::int64_t height = ZoomedSize(src.GetHeight(), factorY);
    const std::int64_t width = ZoomedSize(src.GetWidth() / bands, factorX);
    if (height < 0 || width < 0) return RaiseOrDefer(kName, "resulting image too large");
    if (ResultSizeRefused(height, width * bands, sizeof(T), kName)) return;
    // Every value is written unless a factor is refused below, after the resize.
    const HeightWidth size(static_cast<std::int32_t>(height), static_cast<std::int32_t>(width * bands));
    if (factorX > kZoomMinFactor && factorY > kZoomMinFactor) dest.ResizeUninitialised(size);
    else dest.Resize(size);
    dest.SetNrChans(bands);
    // The refusals of the band walk and of the band zoom, in their order.
    if (!dest.IsInitialised()) return RaiseOrDefer("MCForEachChan", "dest is not initialised");
    if (!(factorX > kZoomMinFactor)) return RaiseOrDefer("Zoom", "factorX <= 0");
    if (!(factorY > kZoomMinFactor)) return RaiseOrDefer("Zoom", "factorY <= 0");

    // Band b of the source is the one-band image of src.GetWidth() / bands columns whose pixel k
    // is value k x bands + b: a row stride of whole pixels, which drops a trailing incomplete
    // group of a row into the next row as the band copy does. All bands are zoomed in one pass.
    const std::int32_t bandWidth = src.GetWidth() / bands;
    const ZoomRows rows{src.GetHeight(),
                        bandWidth,
                        static_cast<std::int64_t>(bandWidth) * bands,
                        bands,
                        static_cast<std::int32_t>(height),
                        static_cast<std::int32_t>(width),
                        factorX,
                        factorY};
    if (interpolation == PixelInterpolation::NearestPixelInterpolation)
        ZoomRowsNearest(src.GetFirstPixelPtr(), rows, dest.GetFirstPixelPtr());
    else
        ZoomRowsBilinear(src.GetFirstPixelPtr(), rows, dest.GetFirstPixelPtr());
}

template <class T>
void MCZoom(const OrdImage<T>& src, OrdImage<T>& dest, const HeightWidth& size, PixelInterpolation interpolation) {
    // An empty source, or one without a logical pixel per row, has no size to divide by.
    const std::int32_t bands = src.GetNrChans() >= 1 ? src.GetNrChans() : 1;
    const std::int32_t width = src.GetWidth() / bands;
    if (!src.IsInitialised() || width < 1) return MCZoom(src, dest, 0.0, 0.0, interpolation);
    MCZoom(src, dest, static_cast<double>(size.width) / width, static_cast<double>(size.height) / src.GetHeight(),
           interpolation);
}

#define KORV_INSTANTIATE(T)                                                                          \
    template void MCZoom(const OrdImage<T>&, OrdImage<T>&, double, double, PixelInterpolation); \
    template void MCZoom(const OrdImage<T>&, OrdImage<T>&, const HeightWidth&, PixelInterpolation);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
