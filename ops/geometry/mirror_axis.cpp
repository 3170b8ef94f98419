#include "ops/geometry/mirror_axis.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/base/error.h"
#include "core/image_classes.h"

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

// Side of the square tiles in which a transposing mapping is copied: a tile row of about 128
// bytes, so a source and a destination tile stay in the first-level cache together.
template <class T>
constexpr std::int64_t kTile = std::max<std::int64_t>(8, 128 / static_cast<std::int64_t>(sizeof(T)));

// dest[y·width + x] = src[base + sx·x + sy·y] for every destination pixel.
template <class T>
void Gather(const T* src, T* dest, std::int64_t height, std::int64_t width, std::int64_t base, std::int64_t sx,
            std::int64_t sy) {
    if (sx == 1 || sx == -1) {
        for (std::int64_t y = 0; y < height; ++y) {
            const T* from = src + base + sy * y;
            T* to = dest + y * width;
            if (sx == 1) std::memcpy(static_cast<void*>(to), from, static_cast<std::size_t>(width) * sizeof(T));
            else std::reverse_copy(from - (width - 1), from + 1, to);
        }
        return;
    }
    // Rows and columns exchange places: copy tile by tile.
    constexpr std::int64_t tile = kTile<T>;
    for (std::int64_t y0 = 0; y0 < height; y0 += tile) {
        const std::int64_t y1 = std::min(height, y0 + tile);
        for (std::int64_t x0 = 0; x0 < width; x0 += tile) {
            const std::int64_t x1 = std::min(width, x0 + tile);
            for (std::int64_t y = y0; y < y1; ++y) {
                const T* from = src + base + sy * y;
                T* to = dest + y * width;
                for (std::int64_t x = x0; x < x1; ++x) to[x] = from[sx * x];
            }
        }
    }
}

// Reverses each row of a rows x width block in place.
template <class T>
void ReverseRows(T* first, std::int64_t rows, std::int64_t width) {
    for (std::int64_t r = 0; r < rows; ++r) std::reverse(first + r * width, first + (r + 1) * width);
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
    Gather(from.GetFirstPixelPtr(), dest.GetFirstPixelPtr(), size.height, size.width, col.off + row.off * width,
           col.kx + row.kx * width, col.ky + row.ky * width);
}

template <class T>
void Mirror(NumImage<T>& image, MirrorOperation operation) {
    if (!image.IsInitialised()) return RaiseOrDefer("Mirror", "image is not initialised");
    const std::int64_t height = image.GetHeight(), width = image.GetWidth();
    T* first = image.GetFirstPixelPtr();
    switch (operation) {
        case MirrorOperation::MirrorInCentre:
            // Pixel (x, y) and (W-1-x, H-1-y) lie at offsets k and N-1-k: the buffer reversed.
            std::reverse(first, first + height * width);
            break;
        case MirrorOperation::MirrorInXAxis:
            for (std::int64_t y = 0; y < height / 2; ++y)
                std::swap_ranges(first + y * width, first + (y + 1) * width, first + (height - 1 - y) * width);
            break;
        case MirrorOperation::MirrorInYAxis:
            ReverseRows(first, height, width);
            break;
        default:
            break;
    }
}

#define KORV_INSTANTIATE(T)                                                              \
    template void MapAxis(const NumImage<T>&, NumImage<T>&, AxisMapping);                \
    template void MapAxis(const NumImage<T>&, NumImage<T>&, AxisType, AxisType);         \
    template void Mirror(NumImage<T>&, MirrorOperation);
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
