#pragma once
// The window pass of the mask dilation and erosion (included by the morphology translation
// units only): over rows of marks packed into bits (bit_rows.h), out(y, x) = the or (dilation)
// or the and (erosion) of in(y + a, x + b) over the window cells (a, b). Input rows are made on
// demand by the caller and kept in a ring of at least as many rows as the window is tall, so
// each thread streams its block of output rows through the cache once; each output row is
// written by one thread only.
// Each window row's columns are runs of consecutive offsets. An input row is first combined
// along the column set of every window row (each distinct set once): spans doubling in length
// (1, 2, 4, ...) are made once per input row, and a run of k columns is two overlapping spans of
// the largest power of two p <= k. The output row then combines one such row per window row.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include "ops/morphology/bit_rows.h"
#include "parallel/parallel_loop.h"

namespace QZ_Korvcore_V3::morph_window {

using bit_rows::Word;

struct Cell {
    std::int32_t a, b;  // row and column offset into the input
};

// Words of a bit row of `bits` bits with the spare word a shifted read may reach.
inline std::int64_t PaddedWords(std::int64_t bits) { return bit_rows::WordsOf(bits) + 1; }

// The largest power of two not above k >= 1.
inline std::int64_t PowerBelow(std::int64_t k) {
    std::int64_t p = 1;
    while (p * 2 <= k) p *= 2;
    return p;
}

// The shape of one window pass, worked out once: outW output bits from input rows of inW bits.
// `cells` are distinct, not empty, and their offsets b satisfy outW + b <= inW.
struct Plan {
    struct Run {
        std::int64_t first, length;
    };

    Plan(std::vector<Cell> windowCells, std::int64_t inWidth, std::int64_t outWidth)
        : cells(std::move(windowCells)), inW(inWidth), outW(outWidth) {
        lowA = highA = cells[0].a;
        for (const Cell& c : cells) lowA = std::min(lowA, c.a), highA = std::max(highA, c.a);
        span = highA - lowA + 1;
        std::vector<std::vector<std::int32_t>> columns(static_cast<std::size_t>(span));
        for (const Cell& c : cells) columns[static_cast<std::size_t>(c.a - lowA)].push_back(c.b);
        std::vector<std::vector<std::int32_t>> distinct;
        for (auto& set : columns) {
            std::sort(set.begin(), set.end());
            if (set.empty()) {
                rowSet.push_back(-1);
                continue;
            }
            const auto found = std::find(distinct.begin(), distinct.end(), set);
            rowSet.push_back(static_cast<int>(found - distinct.begin()));
            if (found != distinct.end()) continue;
            distinct.push_back(set);
            std::vector<Run> runs;
            for (std::int32_t b : set) {
                if (!runs.empty() && runs.back().first + runs.back().length == b) ++runs.back().length;
                else runs.push_back({b, 1});
                longest = std::max(longest, runs.back().length);
            }
            sets.push_back(std::move(runs));
        }
        for (std::int64_t p = 1; p <= longest; p *= 2) ++levels;
        // Every window row with the same columns (a rectangle of them): the rows combine by
        // doubling too, each output row from two spans of rowSpan rows.
        stacked = sets.size() == 1 && std::count(rowSet.begin(), rowSet.end(), -1) == 0 && span >= 4;
        for (std::int64_t p = 2; stacked && p <= span; p *= 2) ++rowLevels;
        rowSpan = PowerBelow(span);
    }

    std::vector<Cell> cells;
    std::int64_t inW, outW;
    std::int32_t lowA = 0, highA = 0;
    std::int64_t span = 1;
    std::vector<std::vector<Run>> sets;  // the distinct column sets of the window rows
    std::vector<int> rowSet;             // per window row a - lowA: its set, or -1 without cells
    std::int64_t longest = 1, levels = 0;
    bool stacked = false;
    std::int64_t rowLevels = 0, rowSpan = 1;  // row doubling levels past the first (stacked only)
};

// One thread's pass over a run of output rows asked in increasing order. mark(y, row) fills
// input bit row y (inW bits); Row(y) gives output row y, valid for outW bits and readable for
// PaddedWords(max(inW, outW)) words (bits past outW undefined) until the next call.
template <class Op>
class Window {
public:
    explicit Window(const Plan& plan)
        : plan_(plan), outWords_(bit_rows::WordsOf(plan.outW)), levelWords_(PaddedWords(plan.inW)),
          ringRows_(static_cast<std::int64_t>(std::bit_ceil(static_cast<std::uint64_t>(plan.span)))),
          levels_(static_cast<std::size_t>(plan.levels * levelWords_)),
          ring_(static_cast<std::size_t>(static_cast<std::int64_t>(plan.sets.size()) * ringRows_ * outWords_)),
          acc_(static_cast<std::size_t>(PaddedWords(std::max(plan.inW, plan.outW)))),
          stack_(static_cast<std::size_t>(plan.rowLevels * ringRows_ * outWords_)) {}

    template <class Mark>
    const Word* Row(std::int64_t y, Mark& mark) {
        if (!started_) first_ = next_ = y + plan_.lowA, started_ = true;
        for (; next_ <= y + plan_.highA; ++next_) MakeRow(next_, mark);
        Word* __restrict out = acc_.data();
        const std::int64_t n = outWords_;
        if (plan_.stacked) {
            const std::int64_t top = y + plan_.lowA;
            const Word* __restrict a = Stacked(plan_.rowLevels, top);
            const Word* __restrict b = Stacked(plan_.rowLevels, top + plan_.span - plan_.rowSpan);
            for (std::int64_t i = 0; i < n; ++i) out[i] = Op::Apply(a[i], b[i]);
            return out;
        }
        const Word* firstRow = nullptr;
        for (std::int64_t a = 0; a < plan_.span; ++a) {
            const int set = plan_.rowSet[static_cast<std::size_t>(a)];
            if (set < 0) continue;
            const Word* __restrict in = Slot(set, y + plan_.lowA + a);
            if (firstRow == nullptr) {
                firstRow = in;
                continue;
            }
            // The first two rows combine into out, later ones in place.
            if (firstRow == out) {
                for (std::int64_t i = 0; i < n; ++i) out[i] = Op::Apply(out[i], in[i]);
            } else {
                const Word* __restrict from = firstRow;
                for (std::int64_t i = 0; i < n; ++i) out[i] = Op::Apply(from[i], in[i]);
                firstRow = out;
            }
        }
        if (firstRow != out) std::copy_n(firstRow, n, out);
        return out;
    }

private:
    Word* Level(std::int64_t k) { return levels_.data() + k * levelWords_; }
    // Rows t .. t + 2^level - 1 combined (stacked plans; level 0 is the row itself).
    Word* Stacked(std::int64_t level, std::int64_t t) {
        if (level == 0) return Slot(0, t);
        return stack_.data() + ((level - 1) * ringRows_ + RingRow(t)) * outWords_;
    }

    Word* Slot(int set, std::int64_t y) {
        return ring_.data() + (set * ringRows_ + RingRow(y)) * outWords_;
    }

    // The ring's row for input row y: a power of two of rows at least the window's height, so
    // no division per row (a narrow image's rows cost little more than that).
    std::int64_t RingRow(std::int64_t y) const { return (y - plan_.lowA) & (ringRows_ - 1); }

    // Input row y, its doubling spans, and its combination along every column set.
    template <class Mark>
    void MakeRow(std::int64_t y, Mark& mark) {
        mark(y, Level(0));
        std::int64_t len = plan_.inW;  // the bits of a span level that hold marks
        for (std::int64_t k = 1, s = 1; k < plan_.levels; ++k, s *= 2) {
            len -= s;
            bit_rows::CombineShifted<Op>(Level(k), Level(k - 1), 0, Level(k - 1), s, bit_rows::WordsOf(len));
        }
        for (std::size_t set = 0; set < plan_.sets.size(); ++set) {
            Word* out = Slot(static_cast<int>(set), y);
            bool first = true;
            for (const Plan::Run& run : plan_.sets[set]) {
                const std::int64_t p = PowerBelow(run.length), last = run.first + run.length - p;
                const Word* span = Level(Log2(p));
                if (first && run.length > p)
                    bit_rows::CombineShifted<Op>(out, span, run.first, span, last, outWords_);
                else if (first)
                    bit_rows::CopyShifted(out, span, run.first, outWords_);
                else {
                    bit_rows::CombineShiftedInPlace<Op>(out, span, run.first, outWords_);
                    if (run.length > p) bit_rows::CombineShiftedInPlace<Op>(out, span, last, outWords_);
                }
                first = false;
            }
        }
        for (std::int64_t level = 1, half = 1; plan_.stacked && level <= plan_.rowLevels; ++level, half *= 2) {
            const std::int64_t t = y - 2 * half + 1;
            if (t < first_) break;
            const Word* __restrict a = Stacked(level - 1, t);
            const Word* __restrict b = Stacked(level - 1, t + half);
            Word* __restrict to = Stacked(level, t);
            for (std::int64_t i = 0; i < outWords_; ++i) to[i] = Op::Apply(a[i], b[i]);
        }
    }

    static std::int64_t Log2(std::int64_t p) {
        std::int64_t k = 0;
        while (p > 1) p /= 2, ++k;
        return k;
    }

    const Plan& plan_;
    std::int64_t outWords_, levelWords_, ringRows_;
    std::vector<Word> levels_, ring_, acc_, stack_;
    std::int64_t first_ = 0;  // the first input row made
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
