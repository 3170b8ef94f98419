#include "ops/morphology/dilation_erosion.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/base/error.h"
#include "core/pixel_type_lists.h"
#include "core/base/parallel_loop.h"
#include "ops/borders_draw/fix_edges.h"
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

// A finished row of 0 and 1 into the pixel type; a plain function, so the restrict promises hold
// and the loops are vectorised.
template <class T>
void StoreRow(T* __restrict to, const std::uint8_t* __restrict from, std::int64_t n) {
    if constexpr (sizeof(T) == 1) std::memcpy(to, from, static_cast<std::size_t>(n));
    else
        for (std::int64_t x = 0; x < n; ++x) to[x] = static_cast<T>(from[x]);
}

// The object marks (exactly 1) of a row of pixels.
template <class T>
void MarkRow(std::uint8_t* __restrict to, const T* __restrict from, std::int64_t n) {
    for (std::int64_t x = 0; x < n; ++x) to[x] = from[x] == T{1};
}

}  // namespace

template <class T>
void Dilation(const IntImage<T>& src, IntImage<T>& dest, const Mask<int>& mask) {
    if (!MaskEntryChecks("Dilation", src, dest, mask)) return;
    const std::int64_t h = src.GetHeight(), w = src.GetWidth();
    dest.Resize(src.GetHeightWidth());
    if (!dest.IsInitialised()) return;
    T* out = dest.GetFirstPixelPtr();
    const std::vector<morph_window::Cell> cells = CellsOf(mask, true);
    const std::int64_t rows = h - mask.height + 1, cols = w - mask.width + 1;
    // Every pixel is written below when there is work; otherwise dest is all 0, also when the
    // origin test then fails.
    const bool originInside = mask.orgX >= 0 && mask.orgX < mask.width && mask.orgY >= 0 && mask.orgY < mask.height;
    const bool work = originInside && rows >= 1 && cols >= 1 && !cells.empty();
    if (!work) std::fill_n(out, h * w, T{0});
    if (!OriginInsideMask(mask, src.GetWidth()) || !work) return;
    const bool parallel = UseParallel(OpCode::Dilation, src.NrPixels(), static_cast<double>(cells.size()) / 9.0);

    // Gather form: each dest pixel combines the object marks of the mask positions that the
    // reflected mask reaches from it. Mark row y is the position row y - (mh - 1) in a zero frame
    // of mh - 1 rows above and mw - 1 columns to the left.
    const std::int64_t padW = w + mask.width - 1;
    const T* from = src.GetFirstPixelPtr();
    // Sizes are copied into the lambdas: a byte store could otherwise alias them and keep the
    // loops from being vectorised.
    auto mark = [=, mh = std::int64_t{mask.height}, mw = std::int64_t{mask.width}, orgX = mask.orgX,
                 orgY = mask.orgY](std::int64_t y, std::uint8_t* __restrict row) {
        std::fill_n(row, padW, std::uint8_t{0});
        const std::int64_t position = y - (mh - 1);
        if (position < 0 || position >= rows) return;
        MarkRow(row + mw - 1, from + (position + orgY) * w + orgX, cols);
    };
    morph_window::Run(parallel, morph_window::Combine::Or, padW, h, w, cells, mark,
                      [=](std::int64_t y, const std::uint8_t* __restrict row) {
                          StoreRow(out + y * w, row, w);
                      });
}

template <class T>
void Erosion(const IntImage<T>& src, IntImage<T>& dest, const Mask<int>& mask) {
    if (!MaskEntryChecks("Erosion", src, dest, mask)) return;
    const std::int64_t h = src.GetHeight(), w = src.GetWidth();
    dest.Resize(src.GetHeightWidth());
    if (!dest.IsInitialised()) return;
    FixEdgeStrips<T>(src, dest, EdgeZero, mask);
    if (DeferredErrorPending()) return;
    if (!OriginInsideMask(mask, src.GetWidth())) return;

    const std::vector<morph_window::Cell> cells = CellsOf(mask, false);
    const std::int64_t rows = h - mask.height + 1, cols = w - mask.width + 1;
    if (rows < 1 || cols < 1) return;
    const bool parallel = UseParallel(OpCode::Erosion, src.NrPixels(), static_cast<double>(cells.size()) / 9.0);

    const T* from = src.GetFirstPixelPtr();
    auto mark = [=](std::int64_t y, std::uint8_t* __restrict row) {
        MarkRow(row, from + y * w, w);
    };
    T* out = dest.GetFirstPixelPtr();
    morph_window::Run(parallel, morph_window::Combine::And, w, rows, cols, cells, mark,
                      [=, orgX = mask.orgX, orgY = mask.orgY](std::int64_t y, const std::uint8_t* __restrict row) {
                          StoreRow(out + (y + orgY) * w + orgX, row, cols);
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
