#pragma once
// The frame every mask filter runs in (included by the filters' translation units only): the
// checks, the border treatment, the result size, the offset table of the selected cells and the
// walk over the window positions. A filter supplies its name, its loop form and a preparation
// that compacts the offset table and hands back the computation of one row of positions.
//
// Window positions are the origin placements at which the whole mask lies in src: origin rows
// orgY .. orgY + H - mh, columns orgX .. orgX + W - mw. A result goes to (r - orgY, c - orgX)
// with EdgeRemove, else to (r, c). EdgeExtend filters src framed by repeated edge pixels with
// EdgeRemove, so the result keeps src's size.

#include <cstdint>
#include <vector>

#include "core/base/error.h"
#include "core/base/parallel_loop.h"
#include "core/image.h"
#include "core/mask.h"
#include "core/mask_offsets.h"
#include "ops/borders_draw/borders.h"
#include "ops/borders_draw/fix_edges.h"
#include "parallel/mcp_calib.h"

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
template <class T, class M, class Checks, class Prepare>
void Run(const FilterInfo& info, const NumImage<T>& src, NumImage<T>& dest, FixEdge edge, const M& mask,
         Checks&& checks, Prepare&& prepare) {
    if (!src.IsInitialised()) return RaiseOrDefer(info.name, "src is not initialised");
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr())
        return RaiseOrDefer(info.name, "src and dest are the same image");
    if (mask.size == 0) return RaiseOrDefer(info.name, "mask.size == 0");
    if (!checks()) return;

    if (edge == EdgeExtend) {
        NumImage<T> framed;
        ExtendBorder(src, framed, mask);
        if (!framed.IsInitialised()) return;
        Run(info, framed, dest, EdgeRemove, mask, checks, prepare);
        return;
    }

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

// A filter without checks of its own.
inline bool NoChecks() { return true; }

}  // namespace QZ_Korvcore_V3::mask_frame
