#include "ops/morphology/dilation_erosion.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/base/error.h"
#include "core/pixel_type_lists.h"
#include "core/base/parallel_loop.h"
#include "ops/borders_draw/fix_edges.h"
#include "ops/morphology/mask_window.h"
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

using bit_rows::Word;
using morph_window::PaddedWords;

// The gather form of the dilation: dest row y combines the rows of position marks that the
// reflected mask reaches from it. Input row y of the pass is position row y - (mh - 1) in a
// zero frame of mh - 1 rows above and mw - 1 columns to the left.
struct DilationFrame {
    DilationFrame(const Mask<int>& mask, std::int64_t h, std::int64_t w)
        : at(mask, h, w), mh(mask.height), mw(mask.width), w(w), padW(w + mask.width - 1),
          plan(morph_window::CellsOf(mask, true), padW, w) {}

    // Fills input row y from position(p, scratch), which gives the cols bits of position row p
    // shifted up by `up` bits.
    template <class Position>
    void Fill(std::int64_t y, Word* row, std::int64_t up, Position& position) const {
        const std::int64_t n = bit_rows::WordsOf(padW), p = y - (mh - 1);
        if (p < 0 || p >= at.rows) {
            std::fill_n(row, n, Word{0});
            return;
        }
        morph_window::PlaceBits(row, n, position(p), up, mw - 1, at.cols);
    }

    morph_window::Positions at;
    std::int64_t mh, mw, w, padW;
    morph_window::Plan plan;
};

// Packs the object marks (exactly 1) of src rows.
template <class T>
struct SrcMarks {
    const T* from;
    std::int64_t w;
    void operator()(std::int64_t y, Word* row) const { bit_rows::Pack(from + y * w, w, T{1}, row); }
};


// Fills dest's rows from the rows of an erosion placed in them (strips 0): row(y, bits) gives
// image row y as in PlaceRow, or false for a strip row.
template <class T, class PlacedRow>
void WriteRow(T* out, std::int64_t w, std::int64_t y, Word* bits, PlacedRow& row) {
    if (row(y, bits)) bit_rows::Unpack(bits, w, out + y * w);
    else std::fill_n(out + y * w, w, T{0});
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

    const DilationFrame frame(mask, h, w);
    const SrcMarks<T> marks{src.GetFirstPixelPtr(), w};
    ParallelRanges(parallel, h, 4 * frame.plan.span, [&](std::int64_t begin, std::int64_t end) {
        std::vector<Word> packed(static_cast<std::size_t>(PaddedWords(frame.padW)));
        auto position = [&](std::int64_t p) {
            marks(p + frame.at.orgY, packed.data());
            return packed.data();
        };
        auto fill = [&](std::int64_t y, Word* row) { frame.Fill(y, row, frame.mw - 1 - frame.at.orgX, position); };
        morph_window::Window<bit_rows::OrOp> window(frame.plan);
        for (std::int64_t y = begin; y < end; ++y) bit_rows::Unpack(window.Row(y, fill), w, out + y * w);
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
    const SrcMarks<T> marks{src.GetFirstPixelPtr(), w};
    if (!plain) {
        T* out = dest.GetFirstPixelPtr() + at.orgY * w + at.orgX;
        morph_window::Run<bit_rows::AndOp>(parallel, w, at.rows, at.cols, cells, marks,
                                           [=, cols = at.cols](std::int64_t y, const Word* row) {
                                               bit_rows::Unpack(row, cols, out + y * w);
                                           });
        return;
    }
    const morph_window::Plan plan(cells, w, at.cols);
    T* out = dest.GetFirstPixelPtr();
    ParallelRanges(parallel, h, 4 * plan.span, [&](std::int64_t begin, std::int64_t end) {
        morph_window::Window<bit_rows::AndOp> eroded(plan);
        std::vector<Word> bits(static_cast<std::size_t>(PaddedWords(w)));
        auto row = [&](std::int64_t y, Word* to) { return morph_window::PlaceRow(at, eroded, marks, y, w, to); };
        for (std::int64_t y = begin; y < end; ++y) WriteRow(out, w, y, bits.data(), row);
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

    const DilationFrame frame(mask, h, w);
    const morph_window::Plan erosion(cells, w, frame.at.cols);
    const SrcMarks<T> marks{src.GetFirstPixelPtr(), w};
    T* out = dest.GetFirstPixelPtr();
    ParallelRanges(parallel, h, 4 * (frame.plan.span + erosion.span), [&](std::int64_t begin, std::int64_t end) {
        morph_window::Window<bit_rows::AndOp> eroded(erosion);
        auto position = [&](std::int64_t p) { return eroded.Row(p, marks); };
        auto fill = [&](std::int64_t y, Word* row) { frame.Fill(y, row, frame.mw - 1, position); };
        morph_window::Window<bit_rows::OrOp> dilated(frame.plan);
        for (std::int64_t y = begin; y < end; ++y) bit_rows::Unpack(dilated.Row(y, fill), w, out + y * w);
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

    const DilationFrame frame(mask, h, w);
    const morph_window::Plan erosion(cells, w, frame.at.cols);
    const SrcMarks<T> marks{src.GetFirstPixelPtr(), w};
    T* out = dest.GetFirstPixelPtr();
    const std::int64_t words = bit_rows::WordsOf(w);
    ParallelRanges(parallel, h, 4 * (frame.plan.span + erosion.span), [&](std::int64_t begin, std::int64_t end) {
        std::vector<Word> packed(static_cast<std::size_t>(PaddedWords(frame.padW)));
        auto position = [&](std::int64_t p) {
            marks(p + frame.at.orgY, packed.data());
            return packed.data();
        };
        auto fill = [&](std::int64_t y, Word* row) { frame.Fill(y, row, frame.mw - 1 - frame.at.orgX, position); };
        morph_window::Window<bit_rows::OrOp> dilated(frame.plan);
        auto dilatedRow = [&](std::int64_t y, Word* row) { std::copy_n(dilated.Row(y, fill), words, row); };
        morph_window::Window<bit_rows::AndOp> eroded(erosion);
        std::vector<Word> bits(static_cast<std::size_t>(PaddedWords(w)));
        auto row = [&](std::int64_t y, Word* to) {
            return morph_window::PlaceRow(frame.at, eroded, dilatedRow, y, w, to);
        };
        for (std::int64_t y = begin; y < end; ++y) WriteRow(out, w, y, bits.data(), row);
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
