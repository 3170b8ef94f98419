#pragma once
// The frame every mask filter runs in (included by the filters' translation units only): the
// checks, the border treatment, the result size, the offset table of the selected cells and the
// walk over the window positions. A filter supplies its name, its loop form and a preparation
// that compacts the offset table and hands back the computation of one row of positions.
//
// Window positions are the origin placements at which the whole mask lies in src: origin rows
// orgY .. orgY + H - mh, columns orgX .. orgX + W - mw. A result goes to (r - orgY, c - orgX)
// with EdgeRemove, else to (r, c). EdgeExtend filters src framed by repeated edge pixels with
// EdgeRemove, so the result keeps src's size; the framed rows are built a few window heights at
// a time by the thread that filters them, into a buffer that stays in its cache.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/error.h"
#include "base/scratch_memory.h"
#include "core/image.h"
#include "core/image_size.h"
#include "core/mask.h"
#include "core/mask_offsets.h"
#include "ops/borders_draw/borders.h"
#include "ops/borders_draw/fix_edges.h"
#include "ops/filters/row_copy.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

namespace QZ_Korvcore_V3::mask_frame {

enum class LoopForm {
    ParallelRows,  // origin rows shared out under the multi-core rule, weighted by n / 9
    Serial,        // on the calling thread, no multi-core rule
};

struct FilterInfo {
    const char* name;
    LoopForm form;
    OpCode op;  // for the parallel form
};

// A prepared filter: `n` selected cells and, per thread, a worker whose
// Row(origin, out, count) computes `count` consecutive positions, the first with its origin on
// src pixel `origin`, into out[0 .. count).
//
// prepare(table) gets the full offset table (one entry per cell) and returns the prepared
// filter; checks() runs the filter's own checks after the frame's three.
template <class T, class M, class Prepare>
void RunExtended(const FilterInfo& info, const NumImage<T>& src, NumImage<T>& dest, const M& mask,
                 Prepare&& prepare);

template <class T, class M, class Checks, class Prepare>
void Run(const FilterInfo& info, const NumImage<T>& src, NumImage<T>& dest, FixEdge edge, const M& mask,
         Checks&& checks, Prepare&& prepare) {
    if (!src.IsInitialised()) return RaiseOrDefer(info.name, "src is not initialised");
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr())
        return RaiseOrDefer(info.name, "src and dest are the same image");
    if (mask.size == 0) return RaiseOrDefer(info.name, "mask.size == 0");
    if (!checks()) return;

    if (edge == EdgeExtend) return RunExtended(info, src, dest, mask, prepare);

    const HeightWidth size = EdgeMaskFilterHW(src, edge, mask);
    if (size.height < 1 || size.width < 1) {
        // A mask larger than src with EdgeRemove: FixEdges refuses the region that does not exist.
        if (edge == EdgeRemove) FixEdgeStrips(src, dest, edge, mask);
        return;
    }
    dest.Resize(size);
    if (!dest.IsInitialised()) return;
    FixEdgeStrips(src, dest, edge, mask);
    if (DeferredErrorPending()) return;

    std::vector<int> table;
    mask.InitMaskOffsetTab(src.GetWidth(), table);
    if (DeferredErrorPending()) return;
    const auto filter = prepare(table);

    const std::int32_t h = src.GetHeight(), w = src.GetWidth();
    const std::int32_t rows = h - mask.height + 1, cols = w - mask.width + 1;
    if (rows < 1 || cols < 1) return;
    const bool remove = edge == EdgeRemove;
    const std::int32_t destW = dest.GetWidth();
    const T* from = src.GetFirstPixelPtr();
    T* to = dest.GetFirstPixelPtr();
    auto rowsOf = [&](std::int64_t begin, std::int64_t end) {
        auto worker = filter.Worker();
        for (std::int64_t i = begin; i < end; ++i) {
            const std::int64_t r = i + mask.orgY;
            const T* origin = from + r * w + mask.orgX;
            T* out = remove ? to + i * destW : to + r * destW + mask.orgX;
            worker.Row(origin, out, cols);
        }
    };
    const bool parallel =
        info.form == LoopForm::ParallelRows && UseParallel(info.op, src.NrPixels(), filter.n / 9.0);
    // A worker fills its window anew at a piece's first row: pieces of a few window heights.
    ParallelRanges(parallel, rows, 4 * std::int64_t{mask.height}, rowsOf);
}

// The framed rows of EdgeExtend, kept by each thread from one filter to the next (by the scratch
// owner): a fresh buffer would pay its page faults at every call.
struct FramedRows {};

// EdgeExtend: the filter of src framed by its edge pixels (the framed pixel (x, y) is src's at
// the column and row clamped into src) with EdgeRemove, refused as ExtendBorder refuses. The
// framed image itself is never built: each range of result rows frames the source rows its
// windows cover, a chunk at a time, and filters them at once.
template <class T, class M, class Prepare>
void RunExtended(const FilterInfo& info, const NumImage<T>& src, NumImage<T>& dest, const M& mask,
                 Prepare&& prepare) {
    const HeightWidth framed = ExtendBorderHW(src, mask);
    if (framed.height < 1) return;  // refused inside a parallel region
    if (!ImageSizeAllowed(framed.height, framed.width, sizeof(T)))
        return RaiseOrDefer("ExtendBorder", ImageTooLargeMessage(framed.height, framed.width));
    const std::int32_t h = src.GetHeight(), w = src.GetWidth(), fw = framed.width;
    dest.Resize(HeightWidth(h, w));
    if (!dest.IsInitialised()) return;

    std::vector<int> table;
    mask.InitMaskOffsetTab(fw, table);
    if (DeferredErrorPending()) return;
    const auto filter = prepare(table);

    const std::int32_t mh = mask.height, top = mask.orgY, left = mask.orgX, right = fw - w - left;
    // Result rows per chunk: enough that the window rows framed again at each chunk are few, few
    // enough that the framed rows stay in the cache.
    const std::int64_t rowBytes = std::int64_t{fw} * static_cast<std::int64_t>(sizeof(T));
    const std::int64_t chunkRows = std::max<std::int64_t>(8 * std::int64_t{mh}, (std::int64_t{256} << 10) / rowBytes);
    const T* from = src.GetFirstPixelPtr();
    T* to = dest.GetFirstPixelPtr();
    auto rowsOf = [&](std::int64_t begin, std::int64_t end) {
        auto worker = filter.Worker();
        const ScratchLease<std::vector<unsigned char>, FramedRows> lease;
        std::vector<unsigned char>& rows = *lease;
        for (std::int64_t first = begin; first < end; first += chunkRows) {
            const std::int64_t last = std::min(end, first + chunkRows);
            // Framed rows first .. last + mh - 1 (result row i's window starts on framed row i).
            const std::int64_t framedRows = last - first + mh - 1;
            // The rows start on a page boundary: on other starts the sliding-histogram kernels'
            // reads alias their histogram's stores.
            constexpr std::size_t kPage = 4096;
            const std::size_t bytes = static_cast<std::size_t>(framedRows * fw) * sizeof(T) + kPage;
            if (rows.size() < bytes) rows.resize(bytes);
            T* const base = reinterpret_cast<T*>((reinterpret_cast<std::uintptr_t>(rows.data()) + kPage - 1) &
                                                 ~std::uintptr_t{kPage - 1});
            for (std::int64_t y = 0; y < framedRows; ++y) {
                const T* s = from + std::clamp<std::int64_t>(first + y - top, 0, h - 1) * w;
                T* d = base + y * fw;
                std::fill_n(d, left, s[0]);
                row_copy::CopyRow(s, w, d + left);
                std::fill_n(d + left + w, right, s[w - 1]);
            }
            for (std::int64_t i = first; i < last; ++i)
                worker.Row(base + (i - first + top) * fw + left, to + i * w, w);
        }
    };
    const bool parallel = info.form == LoopForm::ParallelRows &&
                          UseParallel(info.op, std::int64_t{framed.height} * framed.width, filter.n / 9.0);
    ParallelRanges(parallel, h, 4 * std::int64_t{mh}, rowsOf);
}

// A filter without checks of its own.
inline bool NoChecks() { return true; }

}  // namespace QZ_Korvcore_V3::mask_frame
