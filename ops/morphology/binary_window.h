#pragma once
// The window pass of the mask dilation and erosion (included by the morphology translation
// units only): over rows of marks packed into bits (bit_rows.h), out(y, x) = the or (dilation)
// or the and (erosion) of in(y + a, x + b) over the window cells (a, b). Input rows are made on
// demand by the caller and kept in a ring of as many rows as the window is tall, so each thread
// streams its block of output rows through the cache once; each output row is written by one
// thread only. When the cells are a product of a row set and a column set (every rectangle),
// each input row is first combined along its columns (a run of columns by doubling), then down
// the rows.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/base/parallel_loop.h"
#include "ops/morphology/bit_rows.h"

namespace QZ_Korvcore_V3::morph_window {

using bit_rows::Word;

struct Cell {
    std::int32_t a, b;  // row and column offset into the input
};

// The distinct row and column offsets, sorted, when the cells are exactly their product.
inline bool Separable(const std::vector<Cell>& cells, std::vector<std::int32_t>& rows, std::vector<std::int32_t>& cols) {
    rows.clear();
    cols.clear();
    for (const Cell& c : cells) {
        rows.push_back(c.a);
        cols.push_back(c.b);
    }
    for (auto* v : {&rows, &cols}) {
        std::sort(v->begin(), v->end());
        v->erase(std::unique(v->begin(), v->end()), v->end());
    }
    return !cells.empty() && static_cast<std::int64_t>(rows.size()) * static_cast<std::int64_t>(cols.size()) ==
                                 static_cast<std::int64_t>(cells.size());
}

// Words of a bit row of `bits` bits with the spare word a shifted read may reach.
inline std::int64_t PaddedWords(std::int64_t bits) { return bit_rows::WordsOf(bits) + 1; }

// Combines one input bit row (inW bits) along the column set into out (outW bits): a run of k
// consecutive columns takes about log2(k) passes (spans doubling up to the largest power of two
// p <= k, then two overlapping spans of p); scattered columns one pass each.
template <class Op>
class RowPass {
public:
    RowPass(const std::vector<std::int32_t>& cols, std::int64_t inW, std::int64_t outW)
        : cols_(cols), inW_(inW), outWords_(bit_rows::WordsOf(outW)),
          a_(static_cast<std::size_t>(PaddedWords(inW))), b_(static_cast<std::size_t>(PaddedWords(inW))) {
        run_ = cols.back() - cols.front() + 1 == static_cast<std::int32_t>(cols.size());
    }

    void operator()(const Word* in, Word* out) {
        if (!run_ || cols_.size() < 4) {
            bit_rows::CopyShifted(out, in, cols_[0], outWords_);
            for (std::size_t k = 1; k < cols_.size(); ++k)
                bit_rows::CombineShiftedInPlace<Op>(out, in, cols_[k], outWords_);
            return;
        }
        const std::int64_t k = static_cast<std::int64_t>(cols_.size());
        const Word* from = in;
        std::int64_t len = inW_;  // the bits of `from` that hold marks
        std::int64_t span = 1;
        Word* to = a_.data();
        while (span * 2 <= k) {
            len -= span;
            bit_rows::CombineShifted<Op>(to, from, from, span, bit_rows::WordsOf(len));
            span *= 2;
            from = to;
            to = to == a_.data() ? b_.data() : a_.data();
        }
        const std::int64_t first = cols_.front();
        if (first == 0) {
            bit_rows::CombineShifted<Op>(out, from, from, k - span, outWords_);
        } else {
            len -= k - span;
            bit_rows::CombineShifted<Op>(to, from, from, k - span, bit_rows::WordsOf(len));
            bit_rows::CopyShifted(out, to, first, outWords_);
        }
    }

private:
    const std::vector<std::int32_t>& cols_;
    std::int64_t inW_, outWords_;
    std::vector<Word> a_, b_;
    bool run_ = false;
};

// The shape of one window pass, worked out once: outW output bits from input rows of inW bits.
// `cells` are distinct and their offsets b satisfy outW + b <= inW; cells are not empty.
struct Plan {
    Plan(std::vector<Cell> windowCells, std::int64_t inWidth, std::int64_t outWidth)
        : cells(std::move(windowCells)), inW(inWidth), outW(outWidth) {
        separable = Separable(cells, rows, cols);
        lowA = highA = cells[0].a;
        for (const Cell& c : cells) lowA = std::min(lowA, c.a), highA = std::max(highA, c.a);
        span = highA - lowA + 1;
    }
    std::vector<Cell> cells;
    std::int64_t inW, outW;
    bool separable = false;
    std::vector<std::int32_t> rows, cols;
    std::int32_t lowA = 0, highA = 0;
    std::int64_t span = 1;
};

// One thread's pass over a run of output rows asked in increasing order. mark(y, row) fills
// input bit row y (inW bits); Row(y) gives output row y, valid for outW bits and readable for
// PaddedWords(max(inW, outW)) words (bits past outW undefined) until the next call.
template <class Op>
class Window {
public:
    explicit Window(const Plan& plan)
        : plan_(plan), outWords_(bit_rows::WordsOf(plan.outW)),
          ringWords_(plan.separable ? outWords_ : PaddedWords(plan.inW)),
          ring_(static_cast<std::size_t>(plan.span * ringWords_)),
          marks_(static_cast<std::size_t>(plan.separable ? PaddedWords(plan.inW) : 0)),
          acc_(static_cast<std::size_t>(PaddedWords(std::max(plan.inW, plan.outW)))),
          rowPass_(plan.cols, plan.inW, plan.outW) {}

    template <class Mark>
    const Word* Row(std::int64_t y, Mark& mark) {
        if (!started_) next_ = y + plan_.lowA, started_ = true;
        for (; next_ <= y + plan_.highA; ++next_) {
            if (plan_.separable) {
                mark(next_, marks_.data());
                rowPass_(marks_.data(), Slot(next_));
            } else {
                mark(next_, Slot(next_));
            }
        }
        Word* __restrict out = acc_.data();
        const std::int64_t n = outWords_;
        if (plan_.separable) {
            std::copy_n(Slot(y + plan_.rows[0]), n, out);
            for (std::size_t k = 1; k < plan_.rows.size(); ++k) {
                const Word* __restrict in = Slot(y + plan_.rows[k]);
                for (std::int64_t i = 0; i < n; ++i) out[i] = Op::Apply(out[i], in[i]);
            }
        } else {
            std::fill_n(out, n, Op::kIdentity);
            for (const Cell& c : plan_.cells) bit_rows::CombineShiftedInPlace<Op>(out, Slot(y + c.a), c.b, n);
        }
        return out;
    }

private:
    Word* Slot(std::int64_t y) { return ring_.data() + ((y - plan_.lowA) % plan_.span) * ringWords_; }

    const Plan& plan_;
    std::int64_t outWords_, ringWords_;
    std::vector<Word> ring_, marks_, acc_;
    RowPass<Op> rowPass_;
    bool started_ = false;
    std::int64_t next_ = 0;
};

// Runs the pass for `outH` output rows: write(y, row) receives each finished row (see Window).
// With no cells, or gives 0 and and gives 1 everywhere.
template <class Op, class Mark, class Write>
void Run(bool parallel, std::int64_t inW, std::int64_t outH, std::int64_t outW, const std::vector<Cell>& cells,
         Mark&& mark, Write&& write) {
    if (cells.empty()) {
        ParallelRanges(parallel, outH, [&](std::int64_t begin, std::int64_t end) {
            const std::vector<Word> acc(static_cast<std::size_t>(bit_rows::WordsOf(outW)), Op::kIdentity);
            for (std::int64_t y = begin; y < end; ++y) write(y, acc.data());
        });
        return;
    }
    const Plan plan(cells, inW, outW);
    // Each piece fills its ring anew: pieces of a few window heights.
    ParallelRanges(parallel, outH, 4 * plan.span, [&](std::int64_t begin, std::int64_t end) {
        Window<Op> window(plan);
        for (std::int64_t y = begin; y < end; ++y) write(y, window.Row(y, mark));
    });
}

}  // namespace QZ_Korvcore_V3::morph_window
