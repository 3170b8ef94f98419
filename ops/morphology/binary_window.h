#pragma once
// The window pass of the mask dilation and erosion (included by the morphology translation
// units only; the pass itself, compiled per target, is binary_window-inl.h): over rows of marks packed into bits (bit_rows.h), out(y, x) = the or (dilation)
// or the and (erosion) of in(y + a, x + b) over the window cells (a, b). Input rows are made on
// demand by the caller and kept in a ring of at least as many rows as the window is tall, so
// each thread streams its block of output rows through the cache once; each output row is
// written by one thread only.
// Each window row's columns are runs of consecutive offsets. An input row is first combined
// along the column set of every window row (each distinct set once): spans doubling in length
// (1, 2, 4, ...) are made once per input row, and a run of k columns is two overlapping spans of
// the largest power of two p <= k. The output row then combines one such row per window row.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "ops/morphology/bit_rows.h"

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

}  // namespace QZ_Korvcore_V3::morph_window
