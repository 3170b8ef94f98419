#pragma once
// The window pass of the mask dilation and erosion (included by their translation unit only):
// over a byte image holding 0 and 1, out(y, x) = the or (dilation) or the and (erosion) of
// in(y + a, x + b) over the window cells (a, b). Each output row is written by one thread only.
// When the cells are a product of a row set and a column set (every rectangle), the pass splits
// into a pass along the rows and one down the columns.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/base/parallel_loop.h"

namespace QZ_Korvcore_V3::morph_window {

struct Cell {
    std::int32_t a, b;  // row and column offset into the input
};

enum class Combine { Or, And };

struct Plane {
    const std::uint8_t* pixels;
    std::int64_t width;  // elements per row
};

// acc[x] op= in[x] for x < n; plain loops the vectoriser widens.
inline void CombineRow(Combine op, std::uint8_t* acc, const std::uint8_t* in, std::int64_t n) {
    if (op == Combine::Or)
        for (std::int64_t x = 0; x < n; ++x) acc[x] |= in[x];
    else
        for (std::int64_t x = 0; x < n; ++x) acc[x] &= in[x];
}

// The distinct row and column offsets when the cells are exactly their product, else false.
inline bool Separable(const std::vector<Cell>& cells, std::vector<std::int32_t>& rows, std::vector<std::int32_t>& cols) {
    rows.clear();
    cols.clear();
    for (const Cell& c : cells) {
        if (std::find(rows.begin(), rows.end(), c.a) == rows.end()) rows.push_back(c.a);
        if (std::find(cols.begin(), cols.end(), c.b) == cols.end()) cols.push_back(c.b);
    }
    return !cells.empty() && static_cast<std::int64_t>(rows.size()) * static_cast<std::int64_t>(cols.size()) ==
                                 static_cast<std::int64_t>(cells.size());
}

// Runs the pass for `outH` rows of `outW` values; write(y, row) receives each finished output
// row. `cells` are distinct. With no cell, or is 0 and and is 1 everywhere.
template <class Write>
void Run(bool parallel, Combine op, const Plane& in, std::int64_t outH, std::int64_t outW,
         const std::vector<Cell>& cells, Write&& write) {
    const std::uint8_t identity = op == Combine::Or ? 0 : 1;
    std::vector<std::int32_t> rows, cols;
    if (cells.size() > 2 && Separable(cells, rows, cols) && rows.size() > 1 && cols.size() > 1) {
        // Along the rows first: mid(y, x) combines in(y, x + b) over the column set, for every
        // input row some output row reaches.
        const std::int32_t lowA = *std::min_element(rows.begin(), rows.end());
        const std::int32_t highA = *std::max_element(rows.begin(), rows.end());
        const std::int64_t midH = outH + highA - lowA;
        std::vector<std::uint8_t> mid(static_cast<std::size_t>(midH * outW));
        ParallelRanges(parallel, midH, [&](std::int64_t begin, std::int64_t end) {
            for (std::int64_t y = begin; y < end; ++y) {
                std::uint8_t* acc = mid.data() + y * outW;
                const std::uint8_t* src = in.pixels + (y + lowA) * in.width;
                std::copy_n(src + cols[0], outW, acc);
                for (std::size_t k = 1; k < cols.size(); ++k) CombineRow(op, acc, src + cols[k], outW);
            }
        });
        ParallelRanges(parallel, outH, [&](std::int64_t begin, std::int64_t end) {
            std::vector<std::uint8_t> acc(static_cast<std::size_t>(outW));
            for (std::int64_t y = begin; y < end; ++y) {
                std::copy_n(mid.data() + (y + rows[0] - lowA) * outW, outW, acc.data());
                for (std::size_t k = 1; k < rows.size(); ++k)
                    CombineRow(op, acc.data(), mid.data() + (y + rows[k] - lowA) * outW, outW);
                write(y, acc.data());
            }
        });
        return;
    }
    ParallelRanges(parallel, outH, [&](std::int64_t begin, std::int64_t end) {
        std::vector<std::uint8_t> acc(static_cast<std::size_t>(outW));
        for (std::int64_t y = begin; y < end; ++y) {
            std::fill(acc.begin(), acc.end(), identity);
            for (const Cell& c : cells) CombineRow(op, acc.data(), in.pixels + (y + c.a) * in.width + c.b, outW);
            write(y, acc.data());
        }
    });
}

}  // namespace QZ_Korvcore_V3::morph_window
