#include "ops/morphology/dilation_erosion.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/morphology/dilation_erosion.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/error.h"
#include "core/pixel_type_lists.h"
#include "parallel/parallel_loop.h"
#include "ops/borders_draw/fix_edges.h"
#include "ops/morphology/mask_window.h"
#include "parallel/mcp_calib.h"

#include "ops/morphology/mask_window-inl.h"

#ifndef KORV_OPS_MORPHOLOGY_DILATION_EROSION_SHARED_
#define KORV_OPS_MORPHOLOGY_DILATION_EROSION_SHARED_
namespace QZ_Korvcore_V3 {

namespace {

using bit_rows::Word;

// The gather form of the dilation: dest(y, x) is the or of the position marks at (y - i, x - j)
// over the mask cells (i, j), whatever the origin. Input row r of the pass is position row
// r - (mh - 1) (zero above and below the positions), with `lead` zero words in front, so a
// position row is placed whole words in and a cell reaches back mw - 1 columns at most. Its
// source has column x of the position row at bit x + off.
struct DilationFrame {
    DilationFrame(const Mask<int>& mask, std::int64_t h, std::int64_t w, std::int64_t off)
        : at(mask, h, w), mh(mask.height), lead(bit_rows::WordsOf(mask.width)), off(off),
          inWords(bit_rows::WordsOf(w + lead * bit_rows::kBits + off)),
          plan(Cells(mask, lead * bit_rows::kBits + off), w + lead * bit_rows::kBits + off, w) {}

    // The reflected cells (mh - 1 - i, start - j), start being where position column 0 lies.
    static std::vector<morph_window::Cell> Cells(const Mask<int>& mask, std::int64_t start) {
        std::vector<morph_window::Cell> cells = morph_window::CellsOf(mask, true);
        for (morph_window::Cell& c : cells) c.b = static_cast<std::int32_t>(c.b - (mask.width - 1) + start);
        return cells;
    }

    morph_window::Positions at;
    std::int64_t mh, lead, off, inWords;
    morph_window::Plan plan;
};

}  // namespace

}  // namespace QZ_Korvcore_V3
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {
namespace {

namespace rows = bit_rows::HWY_NAMESPACE;
namespace windows = morph_window::HWY_NAMESPACE;

// Input row r of a dilation frame in `row`; put(p, to) writes the source of position row p to
// `to` (inWords - lead words may be written, bits past off + cols need not be 0).
template <class Put>
void FillFrameRow(const DilationFrame& frame, std::int64_t r, Word* row, Put& put) {
    const std::int64_t p = r - (frame.mh - 1);
    if (p < 0 || p >= frame.at.rows) {
        std::fill_n(row, frame.inWords, Word{0});
        return;
    }
    std::fill_n(row, frame.lead, Word{0});
    put(p, row + frame.lead);
    rows::KeepBits(row + frame.lead, frame.off, frame.off + frame.at.cols, frame.inWords - frame.lead);
}

// Packs the object marks (exactly 1) of src rows.
template <class T>
struct SrcMarks {
    const T* from;
    std::int64_t w;
    void operator()(std::int64_t y, Word* row) const { rows::Pack(from + y * w, w, T{1}, row); }
};

// dest row y from output row y - orgY of an erosion (null in the top and bottom strips): the
// strips 0.
template <class T>
void WriteEroded(T* out, std::int64_t w, const morph_window::Positions& at, std::int64_t y, const Word* row) {
    T* to = out + y * w;
    if (row == nullptr) {
        std::fill_n(to, w, T{0});
        return;
    }
    std::fill_n(to, at.orgX, T{0});
    rows::Unpack(row, at.cols, to + at.orgX);
    std::fill(to + at.orgX + at.cols, to + w, T{0});
}

}  // namespace

// Rows [begin, end) of a dilation of src (w wide) into out.
template <class T>
void DilatedRows(const DilationFrame& frame, const T* src, std::int64_t w, std::int64_t orgY, T* out,
                 std::int64_t begin, std::int64_t end) {
    const SrcMarks<T> marks{src, w};
    auto put = [&](std::int64_t p, Word* to) { marks(p + orgY, to); };
    auto fill = [&](std::int64_t r, Word* row) { FillFrameRow(frame, r, row, put); };
    windows::Window<bit_rows::OrOp> window(frame.plan);
    for (std::int64_t y = begin; y < end; ++y) rows::Unpack(window.Row(y, fill), w, out + y * w);
}

// Position rows [begin, end) of an erosion of src (w wide) into out, whose rows are w apart and
// cols long; without a plan (no cells) every position is 1.
template <class T>
void ErodedPositions(const morph_window::Plan* plan, const T* src, std::int64_t w, std::int64_t cols, T* out,
                     std::int64_t begin, std::int64_t end) {
    if (plan == nullptr) {
        const std::vector<Word> ones(static_cast<std::size_t>(bit_rows::WordsOf(cols)), bit_rows::AndOp::kIdentity);
        for (std::int64_t y = begin; y < end; ++y) rows::Unpack(ones.data(), cols, out + y * w);
        return;
    }
    const SrcMarks<T> marks{src, w};
    windows::Window<bit_rows::AndOp> window(*plan);
    for (std::int64_t y = begin; y < end; ++y) rows::Unpack(window.Row(y, marks), cols, out + y * w);
}

// Image rows [begin, end) of an erosion of src whose strips are 0.
template <class T>
void ErodedRows(const morph_window::Plan& plan, const morph_window::Positions& at, const T* src, std::int64_t w,
                T* out, std::int64_t begin, std::int64_t end) {
    const SrcMarks<T> marks{src, w};
    windows::Window<bit_rows::AndOp> eroded(plan);
    for (std::int64_t y = begin; y < end; ++y) {
        const std::int64_t p = y - at.orgY;
        WriteEroded(out, w, at, y, p >= 0 && p < at.rows ? eroded.Row(p, marks) : nullptr);
    }
}

// Rows [begin, end) of an opening: the erosion's rows as the dilation's positions.
template <class T>
void OpenedRows(const DilationFrame& frame, const morph_window::Plan& erosion, const T* src, std::int64_t w, T* out,
                std::int64_t begin, std::int64_t end) {
    const SrcMarks<T> marks{src, w};
    const std::int64_t erodedWords = bit_rows::WordsOf(frame.at.cols);
    windows::Window<bit_rows::AndOp> eroded(erosion);
    auto put = [&](std::int64_t p, Word* to) { std::copy_n(eroded.Row(p, marks), erodedWords, to); };
    auto fill = [&](std::int64_t r, Word* row) { FillFrameRow(frame, r, row, put); };
    windows::Window<bit_rows::OrOp> dilated(frame.plan);
    for (std::int64_t y = begin; y < end; ++y) rows::Unpack(dilated.Row(y, fill), w, out + y * w);
}

// Rows [begin, end) of a closing: the dilation's rows as the erosion's input.
template <class T>
void ClosedRows(const DilationFrame& frame, const morph_window::Plan& erosion, const T* src, std::int64_t w,
                std::int64_t orgY, T* out, std::int64_t begin, std::int64_t end) {
    const SrcMarks<T> marks{src, w};
    const std::int64_t words = bit_rows::WordsOf(w);
    auto put = [&](std::int64_t p, Word* to) { marks(p + orgY, to); };
    auto fill = [&](std::int64_t r, Word* row) { FillFrameRow(frame, r, row, put); };
    windows::Window<bit_rows::OrOp> dilated(frame.plan);
    auto dilatedRow = [&](std::int64_t y, Word* row) { std::copy_n(dilated.Row(y, fill), words, row); };
    windows::Window<bit_rows::AndOp> eroded(erosion);
    for (std::int64_t y = begin; y < end; ++y) {
        const std::int64_t p = y - frame.at.orgY;
        WriteEroded(out, w, frame.at, y, p >= 0 && p < frame.at.rows ? eroded.Row(p, dilatedRow) : nullptr);
    }
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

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

}  // namespace

template <class T>
void Dilation(const IntImage<T>& src, IntImage<T>& dest, const Mask<int>& mask) {
    if (!MaskEntryChecks("Dilation", src, dest, mask)) return;
    const std::int64_t h = src.GetHeight(), w = src.GetWidth();
    dest.ResizeUninitialised(src.GetHeightWidth());
    if (!dest.IsInitialised()) return;
    T* out = dest.GetFirstPixelPtr();
    const std::vector<morph_window::Cell> cells = morph_window::CellsOf(mask, true);
    // Every pixel is written below when there is work; otherwise dest is all 0, also when the
    // origin test then fails.
    const bool work = morph_window::PlainMask(mask, h, w) && !cells.empty();
    if (!work) std::fill_n(out, h * w, T{0});
    if (!OriginInsideMask(mask, src.GetWidth()) || !work) return;
    const bool parallel = UseParallel(OpCode::Dilation, src.NrPixels(), static_cast<double>(cells.size()) / 9.0);

    const std::int64_t orgY = mask.orgY;
    const DilationFrame frame(mask, h, w, mask.orgX);
    const T* from = src.GetFirstPixelPtr();
    ParallelRanges(parallel, h, 4 * frame.plan.span, [&](std::int64_t begin, std::int64_t end) {
        KORV_DISPATCH(DilatedRows<T>)(frame, from, w, orgY, out, begin, end);
    });
}

template <class T>
void Erosion(const IntImage<T>& src, IntImage<T>& dest, const Mask<int>& mask) {
    if (!MaskEntryChecks("Erosion", src, dest, mask)) return;
    const std::int64_t h = src.GetHeight(), w = src.GetWidth();
    const std::vector<morph_window::Cell> cells = morph_window::CellsOf(mask, false);
    const morph_window::Positions at(mask, h, w);
    // A mask that cannot be refused: the strips are written with the rows.
    const bool plain = morph_window::PlainMask(mask, h, w) && !cells.empty();
    plain ? dest.ResizeUninitialised(src.GetHeightWidth()) : dest.Resize(src.GetHeightWidth());
    if (!dest.IsInitialised()) return;
    if (!plain) {
        FixEdgeStrips<T>(src, dest, EdgeZero, mask);
        if (DeferredErrorPending()) return;
        if (!OriginInsideMask(mask, src.GetWidth())) return;
        if (at.rows < 1 || at.cols < 1) return;
    }
    const bool parallel = UseParallel(OpCode::Erosion, src.NrPixels(), static_cast<double>(cells.size()) / 9.0);
    const T* from = src.GetFirstPixelPtr();
    if (!plain) {
        // The positions only; with no cells, and gives 1 everywhere.
        T* out = dest.GetFirstPixelPtr() + at.orgY * w + at.orgX;
        if (cells.empty()) {
            ParallelRanges(parallel, at.rows, [&](std::int64_t begin, std::int64_t end) {
                KORV_DISPATCH(ErodedPositions<T>)(nullptr, from, w, at.cols, out, begin, end);
            });
            return;
        }
        const morph_window::Plan plan(cells, w, at.cols);
        ParallelRanges(parallel, at.rows, 4 * plan.span, [&](std::int64_t begin, std::int64_t end) {
            KORV_DISPATCH(ErodedPositions<T>)(&plan, from, w, at.cols, out, begin, end);
        });
        return;
    }
    const morph_window::Plan plan(cells, w, at.cols);
    T* out = dest.GetFirstPixelPtr();
    ParallelRanges(parallel, h, 4 * plan.span, [&](std::int64_t begin, std::int64_t end) {
        KORV_DISPATCH(ErodedRows<T>)(plan, at, from, w, out, begin, end);
    });
}

// Opening and closing run both passes in one loop over the rows, each thread keeping the rows
// of the first pass that its rows of the second need (a few rows of the window computed twice
// where pieces meet); masks that may be refused take the two steps one after the other.
template <class T>
void Opening(const IntImage<T>& src, IntImage<T>& dest, const Mask<int>& mask) {
    if (!MaskEntryChecks("Opening", src, dest, mask)) return;
    const std::int64_t h = src.GetHeight(), w = src.GetWidth();
    const std::vector<morph_window::Cell> cells = morph_window::CellsOf(mask, false);
    if (!morph_window::PlainMask(mask, h, w) || cells.empty()) {
        IntImage<T> eroded(src.GetHeightWidth());
        Erosion(src, eroded, mask);
        if (DeferredErrorPending()) return;
        return Dilation(eroded, dest, mask);
    }
    dest.ResizeUninitialised(src.GetHeightWidth());
    if (!dest.IsInitialised()) return;
    const double weight = static_cast<double>(cells.size()) / 9.0;
    const bool parallel = UseParallel(OpCode::Erosion, src.NrPixels(), weight) ||
                          UseParallel(OpCode::Dilation, src.NrPixels(), weight);

    const DilationFrame frame(mask, h, w, 0);
    const morph_window::Plan erosion(cells, w, frame.at.cols);
    const T* from = src.GetFirstPixelPtr();
    T* out = dest.GetFirstPixelPtr();
    ParallelRanges(parallel, h, 4 * (frame.plan.span + erosion.span), [&](std::int64_t begin, std::int64_t end) {
        KORV_DISPATCH(OpenedRows<T>)(frame, erosion, from, w, out, begin, end);
    });
}

template <class T>
void Closing(const IntImage<T>& src, IntImage<T>& dest, const Mask<int>& mask) {
    if (!MaskEntryChecks("Closing", src, dest, mask)) return;
    const std::int64_t h = src.GetHeight(), w = src.GetWidth();
    const std::vector<morph_window::Cell> cells = morph_window::CellsOf(mask, false);
    if (!morph_window::PlainMask(mask, h, w) || cells.empty()) {
        IntImage<T> dilated(src.GetHeightWidth());
        Dilation(src, dilated, mask);
        if (DeferredErrorPending()) return;
        return Erosion(dilated, dest, mask);
    }
    dest.ResizeUninitialised(src.GetHeightWidth());
    if (!dest.IsInitialised()) return;
    const double weight = static_cast<double>(cells.size()) / 9.0;
    const bool parallel = UseParallel(OpCode::Dilation, src.NrPixels(), weight) ||
                          UseParallel(OpCode::Erosion, src.NrPixels(), weight);

    const std::int64_t orgY = mask.orgY;
    const DilationFrame frame(mask, h, w, mask.orgX);
    const morph_window::Plan erosion(cells, w, frame.at.cols);
    const T* from = src.GetFirstPixelPtr();
    T* out = dest.GetFirstPixelPtr();
    ParallelRanges(parallel, h, 4 * (frame.plan.span + erosion.span), [&](std::int64_t begin, std::int64_t end) {
        KORV_DISPATCH(ClosedRows<T>)(frame, erosion, from, w, orgY, out, begin, end);
    });
}

#define KORV_INSTANTIATE(T)                                                         \
    template void Dilation(const IntImage<T>&, IntImage<T>&, const Mask<int>&); \
    template void Erosion(const IntImage<T>&, IntImage<T>&, const Mask<int>&);  \
    template void Opening(const IntImage<T>&, IntImage<T>&, const Mask<int>&);  \
    template void Closing(const IntImage<T>&, IntImage<T>&, const Mask<int>&);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
#endif
