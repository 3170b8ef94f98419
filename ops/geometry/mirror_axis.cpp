#include "ops/geometry/mirror_axis.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/geometry/mirror_axis.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "base/error.h"
#include "core/image_classes.h"
#include "ops/geometry/tile_transpose.h"
#include "simd/lanes-inl.h"

#ifndef KORV_OPS_GEOMETRY_MIRROR_AXIS_SHARED_
#define KORV_OPS_GEOMETRY_MIRROR_AXIS_SHARED_
namespace QZ_Korvcore_V3::mirror_detail {

// Pixels move as whole bit patterns: a pixel of the size of an integer is copied as that
// integer, the others as a block of their size, which lets the compiler use vector moves. Each
// kernel reads and writes the pixels through a may_alias view of that word (AliasOf), taken
// inside it, since an attribute on a template argument would be dropped.
struct [[gnu::may_alias]] Words3 {
    std::uint16_t v[3];
};
struct [[gnu::may_alias]] Words2 {
    std::uint64_t v[2];
};
template <class T>
using WordOf = std::conditional_t<
    sizeof(T) == 1, std::uint8_t,
    std::conditional_t<
        sizeof(T) == 2, std::uint16_t,
        std::conditional_t<sizeof(T) == 4, std::uint32_t,
                           std::conditional_t<sizeof(T) == 8, std::uint64_t,
                                              std::conditional_t<sizeof(T) == 6, Words3, Words2>>>>>;
static_assert(sizeof(Words3) == 6 && sizeof(Words2) == 16);

template <class W>
struct AliasOf {
    typedef W __attribute__((may_alias)) type;
};
template <>
struct AliasOf<Words3> {
    using type = Words3;
};
template <>
struct AliasOf<Words2> {
    using type = Words2;
};

}  // namespace QZ_Korvcore_V3::mirror_detail
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {
namespace {
using mirror_detail::AliasOf;
using mirror_detail::WordOf;

// The registers' width, for the transpositions.
constexpr std::size_t kRegister = simd::HWY_NAMESPACE::kVectorBytes;

template <class W>
void ReverseCopy(const void* lastPixel, void* toPixels, std::int64_t n) {
    using U = typename AliasOf<W>::type;
    const U* last = static_cast<const U*>(lastPixel);
    U* to = static_cast<U*>(toPixels);
#pragma omp simd
    for (std::int64_t x = 0; x < n; ++x) to[x] = last[-x];
}

// Exchanges first[x] and last[-x] for x < n; the two runs do not overlap.
template <class W>
void SwapMirrored(void* firstPixel, void* lastPixel, std::int64_t n) {
    using U = typename AliasOf<W>::type;
    U* first = static_cast<U*>(firstPixel);
    U* last = static_cast<U*>(lastPixel);
#pragma omp simd
    for (std::int64_t x = 0; x < n; ++x) {
        const U a = first[x];
        first[x] = last[-x];
        last[-x] = a;
    }
}

template <class W>
void ReverseInPlace(void* pixels, std::int64_t n) {
    using U = typename AliasOf<W>::type;
    SwapMirrored<W>(pixels, static_cast<U*>(pixels) + n - 1, n / 2);
}

// Exchanges two distinct runs of n units.
template <class W>
void SwapRuns(void* runA, void* runB, std::int64_t n) {
    using U = typename AliasOf<W>::type;
    U* a = static_cast<U*>(runA);
    U* b = static_cast<U*>(runB);
#pragma omp simd
    for (std::int64_t x = 0; x < n; ++x) {
        const U t = a[x];
        a[x] = b[x];
        b[x] = t;
    }
}

// Rows and columns exchange places in the destination rows [y0, y1) and columns [x0, x1): eight
// destination rows at a time walk along a band of columns, so one source stream feeds eight
// destination streams and the source lines of a band stay cached from one group of rows to the
// next.
constexpr std::int64_t kRowsAtOnce = 8;  // the height of a register tile
constexpr std::int64_t kBand = 512;

template <class W>
void TransposeTiles(const void* srcPixels, void* destPixels, std::int64_t y0, std::int64_t y1, std::int64_t x0,
                    std::int64_t x1, std::int64_t width, std::int64_t base, std::int64_t sx, std::int64_t sy) {
    using U = typename AliasOf<W>::type;
    const U* src = static_cast<const U*>(srcPixels);
    U* dest = static_cast<U*>(destPixels);
    for (std::int64_t bandStart = x0; bandStart < x1; bandStart += kBand) {
        const std::int64_t bandEnd = std::min(x1, bandStart + kBand);
        std::int64_t y = y0;
        for (; y + kRowsAtOnce <= y1; y += kRowsAtOnce) {
            const U* from = src + base + sy * y;
            U* to = dest + y * width;
            std::int64_t tiled = bandStart;
            if constexpr (tile_transpose::kTileWord<W>) {
                // Columns bandStart on as 8 x 8 tiles; the source is read upward when sy is -1.
                tiled = bandStart + (bandEnd - bandStart) / 8 * 8;
                const std::int64_t lowest = base + sy * (sy > 0 ? y : y + kRowsAtOnce - 1) + sx * bandStart;
                tile_transpose::TransposeRows8<W, kRegister>(reinterpret_cast<const unsigned char*>(src + lowest),
                                                  sx * std::int64_t{sizeof(W)}, sy < 0,
                                                  reinterpret_cast<unsigned char*>(to + bandStart),
                                                  width * std::int64_t{sizeof(W)}, tiled - bandStart);
            }
            for (std::int64_t x = tiled; x < bandEnd; ++x) {
                const U* p = from + sx * x;
                for (std::int64_t k = 0; k < kRowsAtOnce; ++k) to[k * width + x] = p[sy * k];
            }
        }
        for (; y < y1; ++y) {
            const U* from = src + base + sy * y;
            U* to = dest + y * width;
            for (std::int64_t x = bandStart; x < bandEnd; ++x) to[x] = from[sx * x];
        }
    }
}

// Square blocks of 64-byte rows are transposed whole (see TransposeBlocks); the pixels outside
// whole blocks take the tiles.
template <class W>
void Transposing(const void* srcPixels, void* destPixels, std::int64_t height, std::int64_t width, std::int64_t base,
                 std::int64_t sx, std::int64_t sy) {
    std::int64_t blockRows = 0, blockColumns = 0;
    if constexpr (tile_transpose::kTileWord<W>) {
        constexpr std::int64_t kSide = tile_transpose::kBlockSide<W, kRegister>, kBytes = sizeof(W);
        blockRows = height / kSide * kSide, blockColumns = width / kSide * kSide;
        tile_transpose::TransposeBlocks<W, kRegister>(static_cast<const unsigned char*>(srcPixels) + base * kBytes, sx * kBytes,
                                           sy < 0, static_cast<unsigned char*>(destPixels), width * kBytes, blockRows,
                                           blockColumns);
    }
    TransposeTiles<W>(srcPixels, destPixels, 0, blockRows, blockColumns, width, width, base, sx, sy);
    TransposeTiles<W>(srcPixels, destPixels, blockRows, height, 0, width, width, base, sx, sy);
}

}  // namespace

// dest[y·width + x] = src[base + sx·x + sy·y] for every destination pixel (a transposition
// writes groups of rows at once), the pixels the words W of their size: the pixel types of one
// size share the kernel.
template <class W>
void GatherAxes(const void* src, void* dest, std::int64_t height, std::int64_t width, std::int64_t base, std::int64_t sx,
                std::int64_t sy) {
    using U = typename AliasOf<W>::type;
    if (sx == 1 || sx == -1) {
        for (std::int64_t y = 0; y < height; ++y) {
            const U* from = static_cast<const U*>(src) + base + sy * y;
            U* to = static_cast<U*>(dest) + y * width;
            if (sx == 1) std::memcpy(static_cast<void*>(to), from, static_cast<std::size_t>(width) * sizeof(W));
            else ReverseCopy<W>(from, to, width);
        }
        return;
    }
    Transposing<W>(src, dest, height, width, base, sx, sy);
}

// The pixels of the image mirrored in place, as words W of their size.
template <class W>
void MirrorPixels(void* pixels, std::int64_t height, std::int64_t width, MirrorOperation operation) {
    using U = typename AliasOf<W>::type;
    U* first = static_cast<U*>(pixels);
    switch (operation) {
        case MirrorOperation::MirrorInCentre: {
            // Pixel (x, y) and (W-1-x, H-1-y) lie at offsets k and N-1-k: the buffer reversed, the
            // first half exchanged with the mirrored second half.
            U* last = first + (height * width - 1);
            SwapMirrored<W>(first, last, height * width / 2);
            break;
        }
        case MirrorOperation::MirrorInXAxis:
            for (std::int64_t y = 0; y < height / 2; ++y)
                SwapRuns<W>(first + y * width, first + (height - 1 - y) * width, width);
            break;
        case MirrorOperation::MirrorInYAxis:
            for (std::int64_t y = 0; y < height; ++y) ReverseInPlace<W>(first + y * width, width);
            break;
        default:
            break;
    }
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

namespace {
bool IsXAxis(AxisType a) { return a == AxisType::PositiveX || a == AxisType::NegativeX; }

// The source index along one axis as off + kx·x + ky·y of the destination position.
struct AxisTerm {
    std::int64_t off = 0, kx = 0, ky = 0;
};

AxisTerm TermOf(AxisType a, std::int64_t destHeight, std::int64_t destWidth) {
    switch (a) {
        case AxisType::PositiveX: return {0, 1, 0};
        case AxisType::NegativeX: return {destWidth - 1, -1, 0};
        case AxisType::PositiveY: return {0, 0, 1};
        default: return {destHeight - 1, 0, -1};
    }
}
}  // namespace

template <class T>
void MapAxis(const NumImage<T>& src, NumImage<T>& dest, AxisMapping mapping) {
    static constexpr AxisType kPairs[][2] = {
        {AxisType::PositiveX, AxisType::PositiveY}, {AxisType::PositiveY, AxisType::NegativeX},
        {AxisType::NegativeX, AxisType::NegativeY}, {AxisType::NegativeY, AxisType::PositiveX},
        {AxisType::PositiveX, AxisType::NegativeY}, {AxisType::NegativeX, AxisType::PositiveY},
        {AxisType::PositiveY, AxisType::PositiveX}, {AxisType::NegativeY, AxisType::NegativeX},
        {AxisType::PositiveY, AxisType::PositiveX}, {AxisType::NegativeY, AxisType::NegativeX},
        {AxisType::NegativeX, AxisType::NegativeY},
    };
    const int value = static_cast<int>(mapping);
    if (value < 0 || value >= static_cast<int>(std::size(kPairs)))
        return RaiseOrDefer(Error("[MapAxis]Invalid axisMapping"));
    MapAxis(src, dest, kPairs[value][0], kPairs[value][1]);
}

template <class T>
void MapAxis(const NumImage<T>& src, NumImage<T>& dest, AxisType first, AxisType second) {
    const std::int32_t height = src.GetHeight(), width = src.GetWidth();
    const HeightWidth size(IsXAxis(second) ? width : height, IsXAxis(first) ? width : height);
    if (IsXAxis(first) == IsXAxis(second)) {
        dest.Resize(size);
        return RaiseOrDefer(Error("[MapAxis]Invalid parameter setting. Cannot map the same axis twice"));
    }
    if (!src.IsInitialised()) {
        dest.Resize(size);  // without pixels: an uninitialised image has no rows or no columns
        return;
    }
    // The same image on both sides: map from a copy of the source.
    const bool same = src.GetFirstPixelPtr() == dest.GetFirstPixelPtr();
    const NumImage<T> copy = same ? NumImage<T>(src) : NumImage<T>();
    const NumImage<T>& from = same ? copy : src;
    if (same && !copy.IsInitialised()) return;  // allocation failure, already reported

    dest.ResizeUninitialised(size);  // every pixel is written below
    if (!dest.IsInitialised()) return;
    const AxisTerm col = TermOf(first, size.height, size.width), row = TermOf(second, size.height, size.width);
    static_assert(sizeof(mirror_detail::WordOf<T>) == sizeof(T));
    KORV_DISPATCH(GatherAxes<mirror_detail::WordOf<T>>)(from.GetFirstPixelPtr(), dest.GetFirstPixelPtr(), size.height, size.width, col.off + row.off * width, col.kx + row.kx * width, col.ky + row.ky * width);
}

template <class T>
void Mirror(NumImage<T>& image, MirrorOperation operation) {
    if (!image.IsInitialised()) return RaiseOrDefer("Mirror", "image is not initialised");
    const std::int64_t height = image.GetHeight(), width = image.GetWidth();
    KORV_DISPATCH(MirrorPixels<mirror_detail::WordOf<T>>)(image.GetFirstPixelPtr(), height, width, operation);
}

#define KORV_INSTANTIATE(T)                                                              \
    template void MapAxis(const NumImage<T>&, NumImage<T>&, AxisMapping);                \
    template void MapAxis(const NumImage<T>&, NumImage<T>&, AxisType, AxisType);         \
    template void Mirror(NumImage<T>&, MirrorOperation);
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
