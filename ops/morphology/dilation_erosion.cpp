#include "ops/morphology/dilation_erosion.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/base/error.h"
#include "core/pixel_type_lists.h"
#include "core/base/parallel_loop.h"
#include "ops/filters/filter_borders.h"
#include "ops/morphology/binary_window.h"
#include "parallel/mcp_calib.h"

namespace QZ_Korvcore_V3 {

namespace {

// The entry checks every mask operation makes under its own name.
template <class T>
bool MaskEntryChecks(const char* name, const IntImage<T>& src, const IntImage<T>& dest, const Mask<int>& mask) {
    if (!src.IsInitialised()) return RaiseOrDefer(name, "image is not initialised"), false;
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr())
        return RaiseOrDefer(name, "src and dest are the same image"), false;
    if (mask.size == 0) return RaiseOrDefer(name, "mask.size == 0"), false;
    return true;
}

// The origin test of the offset table; false when it failed.
bool OriginInsideMask(const Mask<int>& mask, std::int32_t imageWidth) {
    std::vector<int> table;
    mask.InitMaskOffsetTab(imageWidth, table);
    return !DeferredErrorPending();
}

// The participating cells, row by row.
std::vector<morph_window::Cell> CellsOf(const Mask<int>& mask, bool reflected) {
    std::vector<morph_window::Cell> cells;
    for (std::int32_t i = 0; i < mask.height; ++i)
        for (std::int32_t j = 0; j < mask.width; ++j) {
            if (mask.values[static_cast<std::size_t>(i) * mask.width + j] == 0) continue;
            if (reflected) cells.push_back({mask.height - 1 - i, mask.width - 1 - j});
            else cells.push_back({i, j});
        }
    return cells;
}

}  // namespace

template <class T>
void Dilation(const IntImage<T>& src, IntImage<T>& dest, const Mask<int>& mask) {
    if (!MaskEntryChecks("Dilation", src, dest, mask)) return;
    const std::int64_t h = src.GetHeight(), w = src.GetWidth();
    dest.Resize(src.GetHeightWidth());
    if (!dest.IsInitialised()) return;
    T* out = dest.GetFirstPixelPtr();
    std::fill_n(out, h * w, T{0});
    if (!OriginInsideMask(mask, src.GetWidth())) return;

    const std::vector<morph_window::Cell> cells = CellsOf(mask, true);
    const std::int64_t rows = h - mask.height + 1, cols = w - mask.width + 1;
    if (rows < 1 || cols < 1 || cells.empty()) return;
    const bool parallel = UseParallel(OpCode::Dilation, src.NrPixels(), static_cast<double>(cells.size()) / 9.0);

    // Gather form: the object marks of the mask positions in a zero frame, so that each dest
    // pixel combines the marks the reflected mask reaches from it.
    const std::int64_t padW = w + mask.width - 1;
    std::vector<std::uint8_t> marks(static_cast<std::size_t>((h + mask.height - 1) * padW));
    const T* from = src.GetFirstPixelPtr();
    ParallelRanges(parallel, rows, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t y = begin; y < end; ++y) {
            const T* s = from + (y + mask.orgY) * w + mask.orgX;
            std::uint8_t* m = marks.data() + (y + mask.height - 1) * padW + mask.width - 1;
            for (std::int64_t x = 0; x < cols; ++x) m[x] = s[x] == T{1};
        }
    });
    morph_window::Run(parallel, morph_window::Combine::Or, {marks.data(), padW}, h, w, cells,
                      [&](std::int64_t y, const std::uint8_t* row) {
                          T* d = out + y * w;
                          for (std::int64_t x = 0; x < w; ++x) d[x] = static_cast<T>(row[x]);
                      });
}

template <class T>
void Erosion(const IntImage<T>& src, IntImage<T>& dest, const Mask<int>& mask) {
    if (!MaskEntryChecks("Erosion", src, dest, mask)) return;
    const std::int64_t h = src.GetHeight(), w = src.GetWidth();
    dest.Resize(src.GetHeightWidth());
    if (!dest.IsInitialised()) return;
    FixEdgeStrips<T>(src, dest, EdgeZero, ReachOf(mask));
    if (DeferredErrorPending()) return;
    if (!OriginInsideMask(mask, src.GetWidth())) return;

    const std::vector<morph_window::Cell> cells = CellsOf(mask, false);
    const std::int64_t rows = h - mask.height + 1, cols = w - mask.width + 1;
    if (rows < 1 || cols < 1) return;
    const bool parallel = UseParallel(OpCode::Erosion, src.NrPixels(), static_cast<double>(cells.size()) / 9.0);

    std::vector<std::uint8_t> marks(static_cast<std::size_t>(h * w));
    const T* from = src.GetFirstPixelPtr();
    ParallelRanges(parallel, h, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t i = begin * w; i < end * w; ++i) marks[static_cast<std::size_t>(i)] = from[i] == T{1};
    });
    T* out = dest.GetFirstPixelPtr();
    morph_window::Run(parallel, morph_window::Combine::And, {marks.data(), w}, rows, cols, cells,
                      [&](std::int64_t y, const std::uint8_t* row) {
                          T* d = out + (y + mask.orgY) * w + mask.orgX;
                          for (std::int64_t x = 0; x < cols; ++x) d[x] = static_cast<T>(row[x]);
                      });
}

template <class T>
void Opening(const IntImage<T>& src, IntImage<T>& dest, const Mask<int>& mask) {
    if (!MaskEntryChecks("Opening", src, dest, mask)) return;
    IntImage<T> eroded(src.GetHeightWidth());
    Erosion(src, eroded, mask);
    if (DeferredErrorPending()) return;
    Dilation(eroded, dest, mask);
}

template <class T>
void Closing(const IntImage<T>& src, IntImage<T>& dest, const Mask<int>& mask) {
    if (!MaskEntryChecks("Closing", src, dest, mask)) return;
    IntImage<T> dilated(src.GetHeightWidth());
    Dilation(src, dilated, mask);
    if (DeferredErrorPending()) return;
    Erosion(dilated, dest, mask);
}

#define KORV_INSTANTIATE(T)                                                         \
    template void Dilation(const IntImage<T>&, IntImage<T>&, const Mask<int>&); \
    template void Erosion(const IntImage<T>&, IntImage<T>&, const Mask<int>&);  \
    template void Opening(const IntImage<T>&, IntImage<T>&, const Mask<int>&);  \
    template void Closing(const IntImage<T>&, IntImage<T>&, const Mask<int>&);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
