#include "ops/multichannel/band_writing.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/multichannel/band_writing.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "base/error.h"
#include "core/pixel_bits.h"
#include "core/pixel_type_lists.h"
#include "ops/geometry/tile_transpose.h"
#include "ops/multichannel/band_checks.h"
#include "simd/band_shuffle.h"
#include "simd/lanes-inl.h"
#include "ops/multichannel/fixed_bands.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

// out[j * kBands + k] = planes[k][j]: whole vectors through the band shuffles, the rest (or all
// of it, where the compiler's loop is as fast) in the loop.
template <int kBands, class T>
void InterleavePlanes(const T* const* from, T* __restrict out, std::int64_t pixels) {
    // Locals, not the caller's array: a byte store could otherwise change them, which keeps the
    // loop from vectorising.
    const T* __restrict planes[kBands];
    for (int k = 0; k < kBands; ++k) planes[k] = from[k];
    for (std::int64_t j = band_shuffle::Interleave<kBands>(planes, out, pixels); j < pixels; ++j)
        for (int k = 0; k < kBands; ++k) out[j * kBands + k] = planes[k][j];
}

namespace {

// The registers' width, for the tiles.
constexpr std::size_t kRegister = simd::HWY_NAMESPACE::kVectorBytes;

// The transposition of pixels of `pixelBytes` bytes (1, 2, 4 or 8) as 8 x 8 tiles in registers,
// walked as the quarter turns walk them: eight destination rows at a time along a band of
// source rows whose lines stay cached from one group of destination rows to the next.
template <class T>
void TransposeWordPixels(const T* from, std::int64_t srcStride, std::int32_t height, std::int32_t width,
                         std::int32_t bands, T* to, std::int64_t destStride) {
    const auto pixelBytes = static_cast<std::int64_t>(bands) * std::int64_t{sizeof(T)};
    auto copyPixel = [&](std::int64_t c, std::int64_t r) {
        std::memcpy(to + c * destStride + r * bands, from + r * srcStride + c * bands, static_cast<std::size_t>(pixelBytes));
    };
    auto tiles = [&]<class W>(std::int64_t r0, std::int64_t count, std::int64_t c) {
        tile_transpose::TransposeRows8<W, kRegister>(reinterpret_cast<const unsigned char*>(from + r0 * srcStride + c * bands),
                                                     srcStride * std::int64_t{sizeof(T)}, false,
                                                     reinterpret_cast<unsigned char*>(to + c * destStride + r0 * bands),
                                                     destStride * std::int64_t{sizeof(T)}, count);
    };
    constexpr std::int64_t kBand = 512;
    for (std::int64_t r0 = 0; r0 < height; r0 += kBand) {
        const std::int64_t r1 = std::min<std::int64_t>(height, r0 + kBand), tiled = (r1 - r0) / 8 * 8;
        std::int64_t c = 0;
        for (; c + 8 <= width; c += 8) {
            switch (pixelBytes) {
                case 1: tiles.template operator()<std::uint8_t>(r0, tiled, c); break;
                case 2: tiles.template operator()<std::uint16_t>(r0, tiled, c); break;
                case 4: tiles.template operator()<std::uint32_t>(r0, tiled, c); break;
                default: tiles.template operator()<std::uint64_t>(r0, tiled, c); break;
            }
            for (std::int64_t k = c; k < c + 8; ++k)
                for (std::int64_t r = r0 + tiled; r < r1; ++r) copyPixel(k, r);
        }
        for (; c < width; ++c)
            for (std::int64_t r = r0; r < r1; ++r) copyPixel(c, r);
    }
}

}  // namespace

// dest(c, r) = src(r, c) for pixels of `bands` elements; destWidth is the destination row stride.
template <class T>
void TransposePixels(const T* from, std::int64_t srcStride, std::int32_t height, std::int32_t width,
                     std::int32_t bands, T* to, std::int64_t destWidth) {
    const std::size_t pixelBytes = static_cast<std::size_t>(bands) * sizeof(T);
    if (pixelBytes == 1 || pixelBytes == 2 || pixelBytes == 4 || pixelBytes == 8)
        return TransposeWordPixels(from, srcStride, height, width, bands, to, destWidth);
    // Blocks of 8 source rows by 128 pixels, walked along each destination row: the rows of an
    // image lie a power of two apart often, and more than 8 of them at once compete for the same
    // cache sets; the destination is written in runs.
    constexpr std::int32_t kRows = 8, kColumns = 128;
    for (std::int32_t c0 = 0; c0 < width; c0 += kColumns) {
        const std::int32_t c1 = std::min(width, c0 + kColumns);
        for (std::int32_t r0 = 0; r0 < height; r0 += kRows) {
            const std::int32_t r1 = std::min(height, r0 + kRows);
            WithFixedBands(bands, [&](auto fixed) {
                constexpr int kBands = decltype(fixed)::value;
                const std::int64_t n = kBands ? kBands : bands, stride = srcStride, outStride = destWidth;
                const T* __restrict in = from;
                T* __restrict out = to;
                const std::int64_t rBegin = r0, rEnd = r1, cBegin = c0, cEnd = c1;
                constexpr std::size_t kBytes = kBands * sizeof(T);
                constexpr std::size_t kWord = kBytes <= 4 ? 4 : kBytes <= 8 ? 8 : 16;
                if constexpr (kBands != 0 && kBytes > 2 && kBytes != kWord && kBytes <= 16) {
                    // A pixel of 3, 6 or 12 bytes moves as one wider word: the bytes past it land on
                    // the next pixel of the destination row, written after it (in this block or in
                    // the next block of rows), and come from within the source. Only the last
                    // source row, whose pixels end the destination rows and the source, moves exactly.
                    const std::int64_t wide = std::min<std::int64_t>(rEnd, height - 1);
                    for (std::int64_t c = cBegin; c < cEnd; ++c) {
                        T* row = out + c * outStride;
                        for (std::int64_t r = rBegin; r < wide; ++r)
                            std::memcpy(row + r * n, in + r * stride + c * n, kWord);
                        for (std::int64_t r = wide; r < rEnd; ++r)
                            std::memcpy(row + r * n, in + r * stride + c * n, kBytes);
                    }
                } else {
                    // Element by element: a pixel of a few bytes is no call to memmove.
                    for (std::int64_t c = cBegin; c < cEnd; ++c) {
                        T* row = out + c * outStride;
                        for (std::int64_t r = rBegin; r < rEnd; ++r)
                            for (std::int64_t k = 0; k < n; ++k) row[r * n + k] = in[r * stride + c * n + k];
                    }
                }
            });
        }
    }
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

template <class T>
int MCSetChans(OrdImage<T>& dest, const std::vector<const OrdImage<T>*>& imageTab) {
    static constexpr const char* kName = "MCSetChans";
    if (imageTab.empty()) {
        RaiseOrDefer(kName, "imageTab should have at least one image");
        return 0;
    }
    const auto initialised = [](const OrdImage<T>* entry) { return entry != nullptr && entry->IsInitialised(); };
    if (!initialised(imageTab[0])) {
        RaiseOrDefer(kName, "image in imageTab is not initialised");
        return 0;
    }
    const std::int32_t height = imageTab[0]->GetHeight(), width = imageTab[0]->GetWidth();
    for (std::size_t i = 1; i < imageTab.size(); ++i) {
        const char* refusal = !initialised(imageTab[i])                ? "image in imageTab is not initialised"
                              : imageTab[i]->GetHeight() != height ? "all images in imageTab should have same height"
                              : imageTab[i]->GetWidth() != width   ? "all images in imageTab should have same width"
                                                                   : nullptr;
        if (refusal != nullptr) {
            RaiseOrDefer(kName, refusal);
            return 0;
        }
    }
    const auto n = static_cast<std::int64_t>(imageTab.size());
    if (ResultSizeRefused(height, width * n, sizeof(T), kName)) return 0;

    // An entry that is dest is read from a copy: dest's buffer is replaced below.
    std::vector<T> kept;
    std::vector<const T*> from(imageTab.size());
    for (std::size_t k = 0; k < imageTab.size(); ++k) {
        from[k] = imageTab[k]->GetFirstPixelPtr();
        if (from[k] == dest.GetFirstPixelPtr()) {
            if (kept.empty()) kept.assign(from[k], from[k] + dest.NrPixels());
            from[k] = kept.data();
        }
    }
    dest.ResizeUninitialised(HeightWidth(height, static_cast<std::int32_t>(width * n)));
    dest.SetNrChans(static_cast<std::int32_t>(n));
    if (!dest.IsInitialised()) return 0;  // allocation failure, already reported
    T* to = dest.GetFirstPixelPtr();
    const std::int64_t count = static_cast<std::int64_t>(height) * width;
    WithFixedBands(static_cast<int>(n), [&](auto fixed) {
        constexpr int kBands = decltype(fixed)::value;
        if constexpr (kBands == 0) {
            for (std::int64_t j = 0; j < count; ++j)
                for (std::int64_t k = 0; k < n; ++k) *to++ = from[k][j];
        } else {
            // The values move as words of their size: one kernel per size.
            using W = pixel_bits::WordOf<T>;
            std::array<const W*, kBands> planes;
            for (int k = 0; k < kBands; ++k)
                planes[static_cast<std::size_t>(k)] = reinterpret_cast<const W*>(from[static_cast<std::size_t>(k)]);
            KORV_DISPATCH(InterleavePlanes<kBands, W>)(planes.data(), reinterpret_cast<W*>(to), count);
        }
    });
    return static_cast<int>(n);
}

template <class T>
void MCSetPixel(OrdImage<T>& image, const OrdImage<T>& pixel, int x, int y) {
    static constexpr const char* kName = "MCSetPixel";
    if (!image.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    if (!pixel.IsInitialised()) return RaiseOrDefer(kName, "image pixel is not initialised");
    if (pixel.NrPixels() != image.GetNrChans()) return RaiseOrDefer(kName, "pixel.NrPixels() != nrBands");
    const std::int32_t bands = image.GetNrChans();  // the pixel count of an image with pixels
    if (!InsideLogical(image, bands, x, y)) return RaiseOrDefer(kName, "x or y outside image");
    T* to = image.GetFirstPixelPtr() + static_cast<std::int64_t>(y) * image.GetWidth() +
            static_cast<std::int64_t>(x) * bands;
    // pixel may be image itself.
    std::memmove(to, pixel.GetFirstPixelPtr(), static_cast<std::size_t>(bands) * sizeof(T));
}

template <class T>
void MCTile(const OrdImage<T>& src, OrdImage<T>& dest, int nrH, int nrV) {
    static constexpr const char* kName = "MCTile";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    if (dest.GetFirstPixelPtr() == src.GetFirstPixelPtr())
        return RaiseOrDefer(kName, "src and dest are the same image");
    if (BandCountRefused(src, kName)) return;
    const std::int32_t bands = src.GetNrChans();
    const std::int32_t height = src.GetHeight(), width = src.GetWidth() / bands;
    const std::int64_t destHeight = std::max<std::int64_t>(0, static_cast<std::int64_t>(nrV) * height);
    const std::int64_t destWidth = std::max<std::int64_t>(0, static_cast<std::int64_t>(nrH) * width);
    if (ResultSizeRefused(destHeight, destWidth, sizeof(T), kName)) return;
    dest.ResizeUninitialised(
        HeightWidth(static_cast<std::int32_t>(destHeight), static_cast<std::int32_t>(destWidth)));
    dest.SetNrChans(1);
    if (!dest.IsInitialised()) return;  // no tile, or an allocation failure already reported
    const std::int64_t srcStride = src.GetWidth();
    for (std::int32_t r = 0; r < nrV; ++r) {
        for (std::int32_t c = 0; c < nrH; ++c) {
            const std::int64_t band = static_cast<std::int64_t>(r) * nrH + c;
            T* corner = dest.GetFirstPixelPtr() + static_cast<std::int64_t>(r) * height * destWidth +
                        static_cast<std::int64_t>(c) * width;
            for (std::int32_t y = 0; y < height; ++y) {
                T* to = corner + y * destWidth;
                if (band >= bands) {
                    std::fill_n(to, width, T{});
                    continue;
                }
                const T* from = src.GetFirstPixelPtr() + y * srcStride + band;
                WithFixedBands(bands, [&](auto fixed) {
                    constexpr int kBands = decltype(fixed)::value;
                    const std::int64_t n = kBands ? kBands : bands, count = width;
                    const T* __restrict in = from;
                    T* __restrict out = to;
                    for (std::int64_t x = 0; x < count; ++x) out[x] = in[x * n];
                });
            }
        }
    }
}

template <class T>
void MCTranspose(const OrdImage<T>& src, OrdImage<T>& dest) {
    static constexpr const char* kName = "MCTranspose";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    // Resizing dest would take src's pixels away.
    if (dest.GetFirstPixelPtr() == src.GetFirstPixelPtr())
        return RaiseOrDefer(kName, "src and dest are the same image");
    if (BandCountRefused(src, kName)) return;
    const std::int32_t bands = src.GetNrChans();
    const std::int32_t height = src.GetHeight(), width = src.GetWidth() / bands;
    const std::int64_t destWidth = static_cast<std::int64_t>(height) * bands;
    if (ResultSizeRefused(width, destWidth, sizeof(T), kName)) return;
    dest.ResizeUninitialised(HeightWidth(width, static_cast<std::int32_t>(destWidth)));
    dest.SetNrChans(bands);
    if (!dest.IsInitialised()) return;
    const T* from = src.GetFirstPixelPtr();
    T* to = dest.GetFirstPixelPtr();
    const std::int64_t srcStride = src.GetWidth();
    using W = pixel_bits::WordOf<T>;  // as in MCSetChans
    KORV_DISPATCH(TransposePixels<W>)(reinterpret_cast<const W*>(from), srcStride, height, width, bands,
                                      reinterpret_cast<W*>(to), destWidth);
}

#define KORV_INSTANTIATE(T)                                                                \
    template int MCSetChans(OrdImage<T>&, const std::vector<const OrdImage<T>*>&);        \
    template void MCSetPixel(OrdImage<T>&, const OrdImage<T>&, int, int);                  \
    template void MCTile(const OrdImage<T>&, OrdImage<T>&, int, int);                      \
    template void MCTranspose(const OrdImage<T>&, OrdImage<T>&);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
