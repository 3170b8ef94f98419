#include "ops/multichannel/band_extraction.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/multichannel/band_extraction.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/error.h"
#include "core/pixel_bits.h"
#include "core/pixel_type_lists.h"
#include "ops/geometry/roi_insert.h"
#include "ops/multichannel/band_checks.h"
#include "simd/band_shuffle.h"
#include "ops/multichannel/fixed_bands.h"
#include "ops/multichannel/mc_for_each.h"
#include "ops/multichannel/mc_kernels.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

// height rows of `pixels` pixels of kBands values, `stride` values apart from `from`, to the rows
// of `to` one after the other, band pick[i] as value i: whole vectors through the shuffles, the
// rest of a row in the loop.
template <int kBands, class T>
void PickFixedRows(const band_shuffle::Reordering<kBands, T>& vectors, const int* ids, const T* from,
                   std::int64_t stride, std::int32_t height, T* to, std::int64_t pixels, bool streamed) {
    // Locals, not the caller's: a byte store could otherwise change them, which keeps the loop
    // from vectorising.
    int pick[kBands];
    std::copy_n(ids, kBands, pick);
    for (std::int32_t r = 0; r < height; ++r) {
        const T* __restrict in = from + r * stride;
        T* __restrict out = to + r * pixels * kBands;
        const std::int64_t n = pixels;
        for (std::int64_t p = vectors.Leading(in, out, n, streamed); p < n; ++p)
            for (int i = 0; i < kBands; ++i) out[p * kBands + i] = in[p * kBands + pick[i]];
    }
}

// to[b][j] = from[j * kBands + b] for j < n.
template <int kBands, class T>
void SplitFixed(const T* from, T* const* to, std::int64_t n) {
    // Locals only (see PickFixedRows).
    T* __restrict planes[kBands];
    for (int b = 0; b < kBands; ++b) planes[b] = to[b];
    const T* __restrict in = from;
    const std::int64_t count = n;
    for (std::int64_t j = band_shuffle::Split<kBands>(in, planes, count); j < count; ++j)
        for (int b = 0; b < kBands; ++b) planes[b][j] = in[j * kBands + b];
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

namespace {
// a x b kept inside the 32-bit range: a region whose stored position or size would leave it is
// outside (or clipped to) any image anyway.
std::int32_t SaturatedProduct(std::int32_t a, std::int32_t b) {
    const std::int64_t p = static_cast<std::int64_t>(a) * b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(p, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}
// The values of a fixed number of bands in a new order: band pick[b] of each pixel as its band b.
// Whole vectors of pixels go at once (Leading); the rest, one pixel at a time.
template <class T, int kBands>
struct FixedReorder {
    std::array<int, kBands> pick;
    band_shuffle::Reordering<kBands, T> vectors;
    bool streamed;  // a result too large for the caches

    FixedReorder(const std::array<int, kBands>& order, bool streamedResult)
        : pick(order), vectors(order), streamed(streamedResult) {}
    void operator()(const T* from, T* to) const {
        for (int i = 0; i < kBands; ++i) to[i] = from[pick[static_cast<std::size_t>(i)]];
    }
    std::int64_t Leading(const T* from, T* to, std::int64_t pixels) const {
        return vectors.Leading(from, to, pixels, streamed);
    }
};

// For each of `height` rows (`stride` values apart) of `pixels` pixels of `bands` bands from
// `from`: `count` values each, band ids[i] as value i, the rows one after the other in `to`. The
// common shapes, the same number of bands in as out, run with the counts fixed.
template <class T>
void PickBands(const T* from, std::int64_t stride, std::int32_t height, std::int32_t bands, const int* ids,
               std::int32_t count, T* to, std::int64_t pixels) {
    const std::int64_t rowValues = pixels * count;
    if (count == bands) {
        const bool done = WithFixedBands(bands, [&](auto fixed) {
            constexpr int kBands = decltype(fixed)::value;
            if constexpr (kBands == 0) {
                return false;
            } else {
                // The values move as words of their size: one kernel per size.
                using W = pixel_bits::WordOf<T>;
                std::array<int, kBands> order{};
                std::copy_n(ids, kBands, order.begin());
                const band_shuffle::Reordering<kBands, W> vectors(order);
                const bool streamed = static_cast<std::int64_t>(sizeof(T)) * height * rowValues >= kStreamingBytes;
                KORV_DISPATCH(PickFixedRows<kBands, W>)(vectors, ids, reinterpret_cast<const W*>(from), stride, height,
                                                        reinterpret_cast<W*>(to), pixels, streamed);
                return true;
            }
        });
        if (done) return;
    }
    for (std::int32_t r = 0; r < height; ++r) {
        const T* pixel = from + r * stride;
        for (std::int64_t p = 0; p < pixels; ++p, pixel += bands)
            for (std::int32_t i = 0; i < count; ++i) *to++ = pixel[ids[i]];
    }
}
}  // namespace

template <class T>
void MCGetChans(const OrdImage<T>& src, std::vector<OrdImage<T>*>& imageTab) {
    static constexpr const char* kName = "MCGetChans";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    if (BandCountRefused(src, kName)) return;
    const std::int32_t bands = src.GetNrChans();
    if (imageTab.size() < static_cast<std::size_t>(bands))
        return RaiseOrDefer(kName, "imageTab holds fewer images than nrBands");
    for (std::int32_t b = 0; b < bands; ++b) {
        if (imageTab[b] == nullptr) return RaiseOrDefer(kName, "imageTab holds fewer images than nrBands");
        if (imageTab[b] == &src) return RaiseOrDefer(kName, "src is in imageTab");
    }
    imageTab.resize(static_cast<std::size_t>(bands));
    const HeightWidth bandSize(src.GetHeight(), src.GetWidth() / bands);
    std::vector<T*> to(static_cast<std::size_t>(bands));
    for (std::int32_t b = 0; b < bands; ++b) {
        imageTab[b]->ResizeUninitialised(bandSize);
        to[b] = imageTab[b]->GetFirstPixelPtr();
        if (to[b] == nullptr) return;  // an empty band, or an allocation failure already reported
    }
    // One pass over the source, each value to the table image of its band.
    const T* from = src.GetFirstPixelPtr();
    const std::int64_t n = imageTab[0]->NrPixels();
    WithFixedBands(bands, [&](auto fixed) {
        constexpr int kBands = decltype(fixed)::value;
        if constexpr (kBands == 0) {
            for (std::int64_t j = 0; j < n; ++j)
                for (std::int32_t b = 0; b < bands; ++b) to[b][j] = *from++;
        } else {
            // As words of the values' size (see PickBands).
            using W = pixel_bits::WordOf<T>;
            std::array<W*, kBands> planes;
            for (int b = 0; b < kBands; ++b) planes[static_cast<std::size_t>(b)] = reinterpret_cast<W*>(to[static_cast<std::size_t>(b)]);
            KORV_DISPATCH(SplitFixed<kBands, W>)(reinterpret_cast<const W*>(from), planes.data(), n);
        }
    });
}

template <class T>
void MCGetPixel(const OrdImage<T>& src, OrdImage<T>& pixel, int x, int y) {
    static constexpr const char* kName = "MCGetPixel";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    if (pixel.GetFirstPixelPtr() == src.GetFirstPixelPtr())
        return RaiseOrDefer(kName, "image and pixel are the same image");
    if (BandCountRefused(src, kName)) return;
    const std::int32_t bands = src.GetNrChans();
    if (!InsideLogical(src, bands, x, y)) return RaiseOrDefer(kName, "x or y outside image");
    pixel.ResizeUninitialised(HeightWidth(1, bands));
    if (!pixel.IsInitialised()) return;  // allocation failure, already reported
    const T* from = src.GetFirstPixelPtr() + static_cast<std::int64_t>(y) * src.GetWidth() +
                    static_cast<std::int64_t>(x) * bands;
    std::copy_n(from, bands, pixel.GetFirstPixelPtr());
}

template <class T>
void MCMerge(const OrdImage<T>& src1, const OrdImage<T>& src2, OrdImage<T>& dest) {
    static constexpr const char* kName = "MCMerge";
    if (!src1.IsInitialised()) return RaiseOrDefer(kName, "src1 is not initialised");
    if (!src2.IsInitialised()) return RaiseOrDefer(kName, "src2 is not initialised");
    if (dest.GetFirstPixelPtr() == src1.GetFirstPixelPtr())
        return RaiseOrDefer(kName, "src1 and dest are the same image");
    if (dest.GetFirstPixelPtr() == src2.GetFirstPixelPtr())
        return RaiseOrDefer(kName, "src2 and dest are the same image");
    if (src1.GetHeight() != src2.GetHeight()) return RaiseOrDefer(kName, "src1 and src2 should have same height");
    if (BandCountRefused(src1, kName) || BandCountRefused(src2, kName)) return;
    const std::int32_t bands1 = src1.GetNrChans(), bands2 = src2.GetNrChans();
    const std::int32_t width = src1.GetWidth() / bands1;
    // src2 is read pixel for pixel beside src1: it must have as many.
    if (src2.GetWidth() / bands2 != width) return RaiseOrDefer(kName, "src1 and src2 should have same logical width");
    const std::int64_t bands = static_cast<std::int64_t>(bands1) + bands2;
    if (ResultSizeRefused(src1.GetHeight(), width * bands, sizeof(T), kName)) return;
    if (bands > std::numeric_limits<std::int32_t>::max()) return RaiseOrDefer(kName, "too many bands");
    dest.ResizeUninitialised(HeightWidth(src1.GetHeight(), static_cast<std::int32_t>(width * bands)));
    dest.SetNrChans(static_cast<std::int32_t>(bands));
    if (!dest.IsInitialised()) return;  // no logical pixel, or an allocation failure already reported
    const T* from1 = src1.GetFirstPixelPtr();
    const T* from2 = src2.GetFirstPixelPtr();
    T* to = dest.GetFirstPixelPtr();
    const std::int32_t height = src1.GetHeight();
    const std::int64_t stride1 = src1.GetWidth(), stride2 = src2.GetWidth();
    for (std::int32_t r = 0; r < height; ++r) {
        const T* a = from1 + r * stride1;
        const T* b = from2 + r * stride2;
        for (std::int32_t x = 0; x < width; ++x) {
            to = std::copy_n(a, bands1, to);
            to = std::copy_n(b, bands2, to);
            a += bands1;
            b += bands2;
        }
    }
}

template <class T>
void MCSelectChans(const OrdImage<T>& src, OrdImage<T>& dest, const std::vector<int>& channelIds) {
    static constexpr const char* kName = "MCSelectChans";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    if (channelIds.empty()) return RaiseOrDefer(kName, "no channelId given");
    const auto [low, high] = std::minmax_element(channelIds.begin(), channelIds.end());
    if (*low < 0) return RaiseOrDefer(kName, "one channelId , 0");
    if (*high >= src.GetNrChans()) return RaiseOrDefer(kName, "one channelId >= src.NrChans");
    const std::int32_t bands = src.GetNrChans();  // above every id, so at least 1
    const std::int64_t n = static_cast<std::int64_t>(channelIds.size());
    const std::int32_t width = src.GetWidth() / bands;
    if (ResultSizeRefused(src.GetHeight(), width * n, sizeof(T), kName)) return;
    if (n > std::numeric_limits<std::int32_t>::max()) return RaiseOrDefer(kName, "too many channelIds");
    // Read from a copy of its own when dest is src, which is resized below.
    std::vector<T> kept;
    const T* base = src.GetFirstPixelPtr();
    if (dest.GetFirstPixelPtr() == base) {
        kept.assign(base, base + src.NrPixels());
        base = kept.data();
    }
    const std::int32_t height = src.GetHeight();
    const std::int64_t stride = src.GetWidth();
    dest.ResizeUninitialised(HeightWidth(height, static_cast<std::int32_t>(width * n)));
    dest.SetNrChans(static_cast<std::int32_t>(n));
    if (!dest.IsInitialised()) return;
    const int* ids = channelIds.data();
    T* to = dest.GetFirstPixelPtr();
    const std::int32_t count = static_cast<std::int32_t>(n);
    PickBands(base, stride, height, bands, ids, count, to, width);
}

template <class T>
void MCSelectRange(const OrdImage<T>& src, OrdImage<T>& dest, int first, int last) {
    static constexpr const char* kName = "MCSelectRange";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    if (first >= last) return RaiseOrDefer(kName, "first <= last");
    if (last >= src.GetNrChans()) return RaiseOrDefer(kName, "last >= nrBands");
    if (dest.GetFirstPixelPtr() == src.GetFirstPixelPtr())
        return RaiseOrDefer(kName, "src and dest are the same image");
    if (first < 0) return RaiseOrDefer(kName, "first < 0");
    const std::int32_t bands = src.GetNrChans();  // above last, which is above first >= 0
    const std::int32_t m = last - first + 1;
    const std::int32_t width = src.GetWidth() / bands;
    const std::int32_t height = src.GetHeight();
    dest.ResizeUninitialised(HeightWidth(height, width * m));
    dest.SetNrChans(m);
    if (!dest.IsInitialised()) return;
    const std::int64_t stride = src.GetWidth();
    T* to = dest.GetFirstPixelPtr();
    for (std::int32_t r = 0; r < height; ++r) {
        const T* pixel = src.GetFirstPixelPtr() + r * stride + first;
        for (std::int32_t x = 0; x < width; ++x, pixel += bands) to = std::copy_n(pixel, m, to);
    }
}

template <class T>
void MCReorder(const OrdImage<T>& src, OrdImage<T>& dest, const std::vector<int>& order) {
    static constexpr const char* kName = "MCReorder";
    if (src.IsInitialised()) {
        // Refused before dest, here src itself, is resized.
        if (dest.GetFirstPixelPtr() == src.GetFirstPixelPtr())
            return RaiseOrDefer("MCForEachPixel", "src and dest are the same image");
        if (BandCountRefused(src, kName)) return;
        const std::int32_t bands = src.GetNrChans();
        if (order.size() < static_cast<std::size_t>(bands))
            return RaiseOrDefer(kName, "order has fewer than nrBands entries");
        for (std::int32_t i = 0; i < bands; ++i)
            if (order[i] < 0 || order[i] >= bands) return RaiseOrDefer(kName, "order entry outside [0..nrBands-1]");
    }
    // dest needs pixels for the walk, which sizes it; an empty src leaves it empty. A dest that
    // has pixels keeps its buffer until the walk sizes it, so a reused dest is not reallocated.
    const std::int32_t bands = src.IsInitialised() ? src.GetNrChans() : 1;
    if (!dest.IsInitialised() || !src.IsInitialised()) {
        dest.Resize(HeightWidth(src.GetHeight(), src.GetWidth() / bands));
        dest.SetNrChans(bands);
    }
    WithFixedBands(bands, [&](auto fixed) {
        constexpr int kBands = decltype(fixed)::value;
        if constexpr (kBands == 0) {
            MCForEachPixel(src, dest, ReorderKernel<T>{order, bands});
        } else {
            std::array<int, kBands> pick{};
            if (src.IsInitialised()) std::copy_n(order.begin(), kBands, pick.begin());
            MCForEachPixel(src, dest, FixedReorder<T, kBands>(
                                          pick, static_cast<std::int64_t>(sizeof(T)) * src.NrPixels() >= kStreamingBytes));
        }
    });
}

template <class T>
void MCROI(const OrdImage<T>& src, OrdImage<T>& dest, const XYCoord& topLeft, const HeightWidth& size) {
    if (src.IsInitialised() && BandCountRefused(src, "MCROI")) return;
    const std::int32_t bands = src.GetNrChans() >= 1 ? src.GetNrChans() : 1;
    ROI<T>(src, dest, XYCoord{SaturatedProduct(topLeft.x, bands), topLeft.y},
           HeightWidth(size.height, SaturatedProduct(size.width, bands)));
    if (dest.IsInitialised()) dest.SetNrChans(bands);
}

template <class T>
void MCReduce(const OrdImage<T>& src, FloatImage& dest, const std::function<void(const T*, float*)>& reduction) {
    static constexpr const char* kName = "MCReduce";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    if (BandCountRefused(src, kName)) return;
    const std::int32_t bands = src.GetNrChans();
    dest.ResizeUninitialised(HeightWidth(src.GetHeight(), src.GetWidth() / bands));
    if (!dest.IsInitialised()) return;
    const std::int64_t n = dest.NrPixels();
    const T* from = src.GetFirstPixelPtr();
    float* to = dest.GetFirstPixelPtr();
    for (std::int64_t i = 0; i < n; ++i) reduction(from + i * bands, to + i);
}

template <class T>
void MCNDVI(const OrdImage<T>& src, FloatImage& dest, int nirBand, int visBand) {
    if (src.IsInitialised()) {
        if (BandCountRefused(src, "MCNDVI")) return;
        const std::int32_t bands = src.GetNrChans();
        if (nirBand < 0 || nirBand >= bands || visBand < 0 || visBand >= bands)
            return RaiseOrDefer("MCNDVI", "nirBand or visBand outside [0..nrBands-1]");
    }
    MCReduce<T>(src, dest, [kernel = NdviKernel<T>{nirBand, visBand}](const T* b, float* out) { kernel(b, out); });
}

#define KORV_INSTANTIATE(T)                                                                                \
    template void MCGetChans(const OrdImage<T>&, std::vector<OrdImage<T>*>&);                              \
    template void MCGetPixel(const OrdImage<T>&, OrdImage<T>&, int, int);                                  \
    template void MCMerge(const OrdImage<T>&, const OrdImage<T>&, OrdImage<T>&);                           \
    template void MCSelectChans(const OrdImage<T>&, OrdImage<T>&, const std::vector<int>&);                \
    template void MCSelectRange(const OrdImage<T>&, OrdImage<T>&, int, int);                               \
    template void MCReorder(const OrdImage<T>&, OrdImage<T>&, const std::vector<int>&);                    \
    template void MCROI(const OrdImage<T>&, OrdImage<T>&, const XYCoord&, const HeightWidth&);             \
    template void MCReduce(const OrdImage<T>&, FloatImage&, const std::function<void(const T*, float*)>&); \
    template void MCNDVI(const OrdImage<T>&, FloatImage&, int, int);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
