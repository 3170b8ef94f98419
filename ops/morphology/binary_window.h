#pragma once
// The window pass of the mask dilation and erosion (included by their translation unit only):
// over rows of bytes holding 0 and 1, out(y, x) = the or (dilation) or the and (erosion) of
// in(y + a, x + b) over the window cells (a, b). Input rows are made on demand by the caller
// and kept in a ring of as many rows as the window is tall, so each thread streams its block of
// output rows through the cache once; each output row is written by one thread only.
// When the cells are a product of a row set and a column set (every rectangle), each input row
// is first combined along its columns (a run of columns by doubling), then down the rows.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/base/parallel_loop.h"

namespace QZ_Korvcore_V3::morph_window {

struct Cell {
    std::int32_t a, b;  // row and column offset into the input
};

enum class Combine { Or, And };

// acc[x] op= in[x] for x < n; plain loops the vectoriser widens.
inline void CombineRow(Combine op, std::uint8_t* __restrict acc, const std::uint8_t* __restrict in, std::int64_t n) {
    if (op == Combine::Or)
        for (std::int64_t x = 0; x < n; ++x) acc[x] |= in[x];
    else
        for (std::int64_t x = 0; x < n; ++x) acc[x] &= in[x];
}

// out[x] = a[x] op b[x] for x < n.
inline void CombineInto(Combine op, std::uint8_t* __restrict out, const std::uint8_t* __restrict a,
                        const std::uint8_t* __restrict b, std::int64_t n) {
    if (op == Combine::Or)
        for (std::int64_t x = 0; x < n; ++x) out[x] = a[x] | b[x];
    else
        for (std::int64_t x = 0; x < n; ++x) out[x] = a[x] & b[x];
}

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

// Combines one input row along the column set into out[0 .. outW): a run of k consecutive
// columns takes about log2(k) passes (spans doubling up to the largest power of two p <= k, then
// two overlapping spans of p); scattered columns one pass each. a and b are scratch rows.
class RowPass {
public:
    RowPass(Combine op, const std::vector<std::int32_t>& cols, std::int64_t inW, std::int64_t outW)
        : op_(op), cols_(cols), outW_(outW), a_(static_cast<std::size_t>(inW)), b_(static_cast<std::size_t>(inW)) {
        run_ = cols.back() - cols.front() + 1 == static_cast<std::int32_t>(cols.size());
    }

    void operator()(const std::uint8_t* in, std::uint8_t* out) {
        if (!run_ || cols_.size() < 4) {
            std::copy_n(in + cols_[0], outW_, out);
            for (std::size_t k = 1; k < cols_.size(); ++k) CombineRow(op_, out, in + cols_[k], outW_);
            return;
        }
        const std::int64_t k = static_cast<std::int64_t>(cols_.size());
        const std::uint8_t* from = in + cols_.front();
        std::int64_t len = outW_ + k - 1;  // elements of `from` a span starting at x < outW needs
        std::int64_t span = 1;
        std::uint8_t* to = a_.data();
        while (span * 2 <= k) {
            CombineInto(op_, to, from, from + span, len - span);
            len -= span;
            span *= 2;
            from = to;
            to = to == a_.data() ? b_.data() : a_.data();
        }
        CombineInto(op_, out, from, from + (k - span), outW_);
    }

private:
    Combine op_;
    const std::vector<std::int32_t>& cols_;
    std::int64_t outW_;
    std::vector<std::uint8_t> a_, b_;
    bool run_ = false;
};

// Runs the pass for `outH` rows of `outW` values. mark(y, row) fills input row y (inW bytes);
// write(y, row) receives each finished output row. `cells` are distinct; with none, or gives 0
// and and gives 1 everywhere.
template <class Mark, class Write>
void Run(bool parallel, Combine op, std::int64_t inW, std::int64_t outH, std::int64_t outW,
         const std::vector<Cell>& cells, Mark&& mark, Write&& write) {
    const std::uint8_t identity = op == Combine::Or ? 0 : 1;
    if (cells.empty()) {
        ParallelRanges(parallel, outH, [&](std::int64_t begin, std::int64_t end) {
            std::vector<std::uint8_t> acc(static_cast<std::size_t>(outW), identity);
            for (std::int64_t y = begin; y < end; ++y) write(y, acc.data());
        });
        return;
    }
    std::vector<std::int32_t> rows, cols;
    const bool separable = Separable(cells, rows, cols);
    std::int32_t lowA = cells[0].a, highA = cells[0].a;
    for (const Cell& c : cells) lowA = std::min(lowA, c.a), highA = std::max(highA, c.a);
    const std::int64_t span = highA - lowA + 1;
    // Ring rows hold the column-combined rows (separable) or the marks themselves.
    const std::int64_t ringW = separable ? outW : inW;

    // Each piece fills its ring anew: pieces of a few window heights.
    ParallelRanges(parallel, outH, 4 * span, [&](std::int64_t begin, std::int64_t end) {
        std::vector<std::uint8_t> ring(static_cast<std::size_t>(span * ringW)), marks, acc(static_cast<std::size_t>(outW));
        if (separable) marks.resize(static_cast<std::size_t>(inW));
        RowPass rowPass(op, cols, inW, outW);
        auto slot = [&](std::int64_t y) { return ring.data() + ((y - lowA) % span) * ringW; };
        std::int64_t next = begin + lowA;  // the next input row to make
        for (std::int64_t y = begin; y < end; ++y) {
            for (; next <= y + highA; ++next) {
                if (separable) {
                    mark(next, marks.data());
                    rowPass(marks.data(), slot(next));
                } else {
                    mark(next, slot(next));
                }
            }
            if (separable) {
                std::copy_n(slot(y + rows[0]), outW, acc.data());
                for (std::size_t k = 1; k < rows.size(); ++k) CombineRow(op, acc.data(), slot(y + rows[k]), outW);
            } else {
                std::fill(acc.begin(), acc.end(), identity);
                for (const Cell& c : cells) CombineRow(op, acc.data(), slot(y + c.a) + c.b, outW);
            }
            write(y, acc.data());
        }
    });
}

}  // namespace QZ_Korvcore_V3::morph_window
