#include "ops/multichannel/band_conversion.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/multichannel/band_conversion.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/error.h"
#include "core/image_size.h"
#include "core/pixel_bits.h"
#include "core/pixel_type_lists.h"
#include "ops/colour/color_channels.h"
#include "ops/multichannel/mc_get_chan.h"
#include "simd/band_shuffle.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

// Interleaves n values of each of the tables' images; the common band counts are compiled with
// their count fixed, so the inner loop unrolls.
template <std::int64_t kBands, class T>
void InterleaveFixed(const T* const* from, T* __restrict to, std::int64_t n) {
    // Local restrict copies, so the stores are not taken to alias the sources.
    const T* __restrict b0 = from[0];
    const T* __restrict b1 = from[kBands > 1 ? 1 : 0];
    const T* __restrict b2 = from[kBands > 2 ? 2 : 0];
    const T* __restrict b3 = from[kBands > 3 ? 3 : 0];
    std::int64_t i = band_shuffle::Interleave<kBands>(from, to, n);
    for (; i < n; ++i) {
        T* __restrict pixel = to + i * kBands;
        pixel[0] = b0[i];
        if constexpr (kBands > 1) pixel[1] = b1[i];
        if constexpr (kBands > 2) pixel[2] = b2[i];
        if constexpr (kBands > 3) pixel[3] = b3[i];
    }
}

template <class T>
void Interleave(const T* const* from, std::int64_t bands, T* to, std::int64_t n) {
    switch (bands) {
        case 1: return InterleaveFixed<1>(from, to, n);
        case 2: return InterleaveFixed<2>(from, to, n);
        case 3: return InterleaveFixed<3>(from, to, n);
        case 4: return InterleaveFixed<4>(from, to, n);
        default:
            for (std::int64_t k = 0; k < bands; ++k)
                for (std::int64_t i = 0; i < n; ++i) to[i * bands + k] = from[k][i];
    }
}

// One mosaic row of cells: cell row r of every cell goes to bands r * nrH .. r * nrH + nrH - 1.
// The cell width is compiled fixed for the common patterns.
template <std::int64_t kCellWidth, class T>
void CellRowFixed(const T* row, T* to, std::int64_t cells, std::int64_t bands) {
    for (std::int64_t cx = 0; cx < cells; ++cx)
        for (std::int64_t c = 0; c < kCellWidth; ++c) to[cx * bands + c] = row[cx * kCellWidth + c];
}

template <class T>
void CellRow(const T* row, T* to, std::int64_t cells, std::int64_t cellWidth, std::int64_t bands) {
    switch (cellWidth) {
        case 1: return CellRowFixed<1>(row, to, cells, bands);
        case 2: return CellRowFixed<2>(row, to, cells, bands);
        case 3: return CellRowFixed<3>(row, to, cells, bands);
        case 4: return CellRowFixed<4>(row, to, cells, bands);
        default:
            for (std::int64_t cx = 0; cx < cells; ++cx)
                std::memcpy(to + cx * bands, row + cx * cellWidth, sizeof(T) * static_cast<std::size_t>(cellWidth));
    }
}

// The mosaic's cell rows, source row by source row, so the mosaic is read in storage order: row
// r of a cell row fills bands r * nrH onward of that cell row's pixels.
template <class T>
void DemosaicRows(const T* from, std::int64_t srcWidth, std::int64_t cellRows, std::int64_t nrV, std::int64_t nrH,
                  std::int64_t cellCols, std::int64_t bands, T* to) {
    const std::int64_t width = cellCols * bands;
    for (std::int64_t cy = 0; cy < cellRows; ++cy)
        for (std::int64_t r = 0; r < nrV; ++r)
            CellRow(from + (cy * nrV + r) * srcWidth, to + cy * width + r * nrH, cellCols, nrH, bands);
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

namespace {
// The result's size, computed in 64 bits from counts a request gave, within the image limits
// before anything is allocated; a size of no pixels is an empty result.
bool SizeAllowed(const char* name, std::int64_t height, std::int64_t width, std::size_t pixelSize) {
    if (height == 0 || width == 0) return true;  // an image without pixels
    if (ImageSizeAllowed(height, width, static_cast<std::int64_t>(pixelSize))) return true;
    RaiseOrDefer(name, ImageTooLargeMessage(height, width));
    return false;
}

// dest becomes height x width with the values fill(first value) writes, every one of them.
// When dest is also read from, the values are gathered apart first.
template <class T, class Fill>
void Produce(OrdImage<T>& dest, bool readsDest, std::int64_t height, std::int64_t width, Fill&& fill) {
    const HeightWidth size(static_cast<std::int32_t>(height), static_cast<std::int32_t>(width));
    if (height == 0 || width == 0) {
        dest.Resize(HeightWidth(0, 0));
        return;
    }
    if (readsDest) {
        OrdImage<T> result(size);
        if (!result.IsInitialised()) return;  // allocation failure, already reported
        fill(result.GetFirstPixelPtr());
        static_cast<NumImage<T>&>(dest) = result;
        return;
    }
    dest.ResizeUninitialised(size);
    if (!dest.IsInitialised()) return;  // allocation failure, already reported
    fill(dest.GetFirstPixelPtr());
}
}  // namespace

template <class T>
void MCConvertToCol(const OrdImage<T>& src, Image& dest) {
    static constexpr const char* kName = "MCConvertToCol";
    if (src.GetNrChans() != 3) return RaiseOrDefer(kName, "3 channel must be selected for rgb image");
    OrdImage<T> bands[3];
    for (int k = 0; k < 3; ++k) MCGetChan(src, bands[k], k);
    if (auto* rgb = dynamic_cast<RGB888Image*>(&dest)) {
        Merge3Channels(bands[0], bands[1], bands[2], *rgb);
    } else if (auto* rgb16 = dynamic_cast<RGB161616Image*>(&dest)) {
        Merge3Channels(bands[0], bands[1], bands[2], *rgb16);
    } else {
        return RaiseOrDefer(kName, "unsupported imageType for dest");
    }
    dest.SetNrChans(1);
}

template <class T>
void MCFromBands(const std::vector<const OrdImage<T>*>& imageTab, OrdImage<T>& dest) {
    static constexpr const char* kName = "MCSetChans";
    if (imageTab.empty()) return RaiseOrDefer(kName, "imageTab should have at least one image");
    const OrdImage<T>& first = *imageTab.front();
    for (const OrdImage<T>* image : imageTab) {
        if (!image->IsInitialised()) return RaiseOrDefer(kName, "image in imageTab is not initialised");
        if (image->GetHeight() != first.GetHeight())
            return RaiseOrDefer(kName, "all images in imageTab should have same height");
        if (image->GetWidth() != first.GetWidth())
            return RaiseOrDefer(kName, "all images in imageTab should have same width");
    }
    const auto bands = static_cast<std::int64_t>(imageTab.size());
    const std::int64_t width = first.GetWidth() * bands;
    if (!SizeAllowed(kName, first.GetHeight(), width, sizeof(T))) return;
    const bool readsDest = std::any_of(imageTab.begin(), imageTab.end(), [&](const OrdImage<T>* image) {
        return image->GetFirstPixelPtr() == dest.GetFirstPixelPtr();
    });
    const std::int64_t n = first.NrPixels();
    // The values move as words of their size: one kernel per size.
    using W = pixel_bits::WordOf<T>;
    std::vector<const W*> from;
    for (const OrdImage<T>* image : imageTab) from.push_back(reinterpret_cast<const W*>(image->GetFirstPixelPtr()));
    Produce(dest, readsDest, first.GetHeight(), width,
            [&](T* to) { KORV_DISPATCH(Interleave<W>)(from.data(), bands, reinterpret_cast<W*>(to), n); });
    dest.SetNrChans(static_cast<std::int32_t>(bands));
}

template <class T>
void MCFromBIL(const OrdImage<T>& src, OrdImage<T>& dest, std::int32_t nrBands) {
    static constexpr const char* kName = "MCFromBIL";
    if (nrBands < 1) return RaiseOrDefer(kName, "nrBands < 1");
    const std::int64_t height = src.GetHeight() / nrBands;
    const std::int64_t srcWidth = src.GetWidth();
    const std::int64_t width = srcWidth * nrBands;
    if (!SizeAllowed(kName, height, width, sizeof(T))) return;
    const T* from = src.GetFirstPixelPtr();
    Produce(dest, dest.GetFirstPixelPtr() == from, height, width, [&](T* to) {
        for (std::int64_t y = 0; y < height; ++y) {
            const T* group = from + y * nrBands * srcWidth;
            for (std::int64_t x = 0; x < srcWidth; ++x)
                for (std::int64_t k = 0; k < nrBands; ++k) *to++ = group[k * srcWidth + x];
        }
    });
    dest.SetNrChans(nrBands);
}

template <class T>
void MCDemosaic(const OrdImage<T>& src, OrdImage<T>& dest, std::int32_t nrHbands, std::int32_t nrVBands) {
    static constexpr const char* kName = "MCDemosaic";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    if (nrHbands < 1) return RaiseOrDefer(kName, "nrHbands < 1");
    if (nrVBands < 1) return RaiseOrDefer(kName, "nrVBands < 1");
    const std::int64_t srcWidth = src.GetWidth();
    const std::int64_t cellRows = src.GetHeight() / nrVBands;
    const std::int64_t cellCols = srcWidth / nrHbands;
    if (cellRows == 0 || cellCols == 0) return RaiseOrDefer("ROI", "height or width <= 0");
    const std::int64_t bands = static_cast<std::int64_t>(nrHbands) * nrVBands;
    const std::int64_t width = cellCols * bands;
    if (!SizeAllowed(kName, cellRows, width, sizeof(T))) return;  // also bounds the band count
    const T* from = src.GetFirstPixelPtr();
    using W = pixel_bits::WordOf<T>;  // as in MCFromBands
    Produce(dest, dest.GetFirstPixelPtr() == from, cellRows, width, [&](T* to) {
        KORV_DISPATCH(DemosaicRows<W>)(reinterpret_cast<const W*>(from), srcWidth, cellRows, nrVBands, nrHbands,
                                       cellCols, bands, reinterpret_cast<W*>(to));
    });
    dest.SetNrChans(static_cast<std::int32_t>(bands));
}

#define KORV_INSTANTIATE(T)                                                                        \
    template void MCConvertToCol(const OrdImage<T>&, Image&);                                      \
    template void MCFromBands(const std::vector<const OrdImage<T>*>&, OrdImage<T>&);               \
    template void MCFromBIL(const OrdImage<T>&, OrdImage<T>&, std::int32_t);                       \
    template void MCDemosaic(const OrdImage<T>&, OrdImage<T>&, std::int32_t, std::int32_t);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
