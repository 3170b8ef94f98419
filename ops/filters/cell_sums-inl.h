// Included once per target (no include guard of its own): the double sums of a row of window
// positions, each adding its cells one by one in the order of the offset table. A block of
// positions keeps its sums in vector registers for the whole table: a sum read and written back
// in memory for every cell would cost more than the addition itself. The order of the additions
// of each position is that of the plain loop, so the sums are the same bit for bit on every
// target.
#if defined(KORV_OPS_FILTERS_CELL_SUMS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_FILTERS_CELL_SUMS_INL_H_
#undef KORV_OPS_FILTERS_CELL_SUMS_INL_H_
#else
#define KORV_OPS_FILTERS_CELL_SUMS_INL_H_
#endif

#include <hwy/highway.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "simd/lanes-inl.h"
#include "ops/filters/widened_lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::cell_sums::HWY_NAMESPACE {

// Sums as wide as the registers: wider vectors of doubles went through memory.
using Doubles = widened_lanes::HWY_NAMESPACE::Doubles;
inline constexpr int kLanes = widened_lanes::HWY_NAMESPACE::kLanes;
// Sums held at once: enough independent additions to hide their latency.
inline constexpr int kBlockVectors = 8;

// kLanes pixels from at[0 .. kLanes) as doubles.
template <class T>
[[gnu::always_inline]] inline Doubles Widened(const T* at) {
    if constexpr (std::is_same_v<T, double>) {
        Doubles x;
        std::memcpy(&x, at, sizeof x);
        return x;
    } else {
        return widened_lanes::HWY_NAMESPACE::Widened(at);
    }
}

[[gnu::always_inline]] inline Doubles Add(Doubles s, Doubles x) { return s + x; }

// V vectors of positions from c: sums[c .. c + kLanes V).
template <int V, class T>
inline void Block(const T* origin, const int* offsets, int n, double* sums, std::int32_t c) {
    Doubles s[V] = {};
    for (int j = 0; j < n; ++j) {
        const T* at = origin + offsets[j] + c;
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) s[v] = Add(s[v], Widened(at + kLanes * v));
    }
    std::memcpy(sums + c, s, sizeof s);
}

// sums[c] = 0.0 + origin[c + offsets[0]] + ... + origin[c + offsets[n - 1]], in double, added in
// that order, for c in [0, count).
template <class T>
void RowSums(const T* origin, const int* offsets, int n, double* sums, std::int32_t count) {
    std::int32_t c = 0;
    for (; c + kBlockVectors * kLanes <= count; c += kBlockVectors * kLanes)
        Block<kBlockVectors>(origin, offsets, n, sums, c);
    for (; c + kLanes <= count; c += kLanes) Block<1>(origin, offsets, n, sums, c);
    for (; c < count; ++c) {
        double s = 0.0;
        for (int j = 0; j < n; ++j) s += static_cast<double>(origin[c + offsets[j]]);
        sums[c] = s;
    }
}

// A vector of doubles from a 64-byte line on (from any vector's boundary in a line).
[[gnu::always_inline]] inline Doubles LoadLine(const double* at) {
    Doubles x;
    std::memcpy(&x, at, sizeof x);
    return x;
}
[[gnu::always_inline]] inline void StoreLine(double* at, Doubles x) { std::memcpy(at, &x, sizeof x); }

// Rows widened to double and laid out in lanes: vector k of a row (kLanes doubles from a
// vector's boundary on) holds its elements k, k + S, ..., k + (kLanes - 1) S for the row's lane
// stride S. The window positions c, c + S, ... then read every cell from one aligned vector: the
// vectors of shifted positions otherwise straddle lines, or take a conversion or a shuffle each,
// which cost more than the addition itself. The cells are taken in runs of neighbouring cells
// of a row.
struct LaneRun {
    int row, column, width;  // cells (row, column .. column + width - 1)
};
struct LaneCells {
    const double* const* rows;
    const LaneRun* runs;
    int count;
};

// s[v] += at[kLanes (d + v)] for d < W, then v < V: a run of W neighbouring cells of a row, the
// W + V - 1 vectors they read each loaded once.
template <int W, int V>
[[gnu::always_inline]] inline void RowRun(Doubles* s, const double* at) {
#pragma GCC unroll 16
    for (int d = 0; d < W; ++d)
#pragma GCC unroll 16
        for (int v = 0; v < V; ++v) s[v] = Add(s[v], LoadLine(at + kLanes * (d + v)));
}

// Runs of up to this many neighbouring cells take RowRun.
inline constexpr int kLongestRun = 16;

// The runs of the n cells in order, cell j in row rowOf[j] and column columns[j]: each as long
// as the cells follow each other in a row, up to kLongestRun.
inline std::vector<LaneRun> LaneRuns(const int* rowOf, const int* columns, int n) {
    std::vector<LaneRun> runs;
    for (int j = 0; j < n;) {
        const int y = rowOf[j], x = columns[j];
        int run = 1;
        while (run < kLongestRun && j + run < n && rowOf[j + run] == y && columns[j + run] == x + run) ++run;
        runs.push_back({y, x, run});
        j += run;
    }
    return runs;
}

template <int V, int W = 1>
[[gnu::always_inline]] inline void RunOf(int width, Doubles* s, const double* at) {
    if constexpr (W < kLongestRun)
        if (width != W) return RunOf<V, W + 1>(width, s, at);
    RowRun<W, V>(s, at);
}

// V vectors of positions from vector c: sums[kLanes c .. kLanes (c + V)). Cell (y, x) of vector
// c + v reads vector c + v + x of row y, so neighbouring cells of a row share most of their
// vectors.
// (Loads and stores by value: with the sums' array copied out whole, GCC kept it in memory and
// stored it at every cell.)
template <int V>
inline void LaneBlock(const LaneCells& cells, double* sums, std::int32_t c) {
    Doubles s[V] = {};
    for (int i = 0; i < cells.count; ++i) {
        const LaneRun& run = cells.runs[i];
        RunOf<V>(run.width, s, cells.rows[run.row] + kLanes * (c + run.column));
    }
#pragma GCC unroll 16
    for (int v = 0; v < V; ++v) StoreLine(sums + kLanes * (c + v), s[v]);
}

// Vector c of sums (c < vectors) gets the sums of positions c + i S in lane i, each adding its
// cells in the order of the table from 0.0, as RowSums does.
inline void LaneRowSums(const LaneCells& cells, double* sums, std::int32_t vectors) {
    std::int32_t c = 0;
    for (; c + kBlockVectors <= vectors; c += kBlockVectors) LaneBlock<kBlockVectors>(cells, sums, c);
    for (; c < vectors; ++c) LaneBlock<1>(cells, sums, c);
}

// to[r * toStride + q] = from[q * fromStride + r] for q, r < kLanes: between rows and lanes, in
// the registers' own interleaving shuffles; eight lanes element by element.
template <int L = kLanes>
[[gnu::always_inline]] inline void TransposeLanes(const double* from, std::ptrdiff_t fromStride, double* to,
                                                  std::ptrdiff_t toStride) {
    if constexpr (L == 8) {
        for (int q = 0; q < 8; ++q)
            for (int r = 0; r < 8; ++r) to[r * toStride + q] = from[q * fromStride + r];
        return;
    } else {
    // Named vectors, loaded and stored whole: arrays of them were kept in memory and moved in
    // halves. (V is Doubles, named through L so that only this target's branch is compiled.)
    using V = typename simd::HWY_NAMESPACE::NativeVector<double, L * sizeof(double)>::type;
    auto load = [&](int q) {
        V v;
        std::memcpy(&v, from + q * fromStride, sizeof v);
        return v;
    };
    auto store = [&](int q, const V& v) { std::memcpy(to + q * toStride, &v, sizeof v); };
    if constexpr (L == 4) {
        const V r0 = load(0), r1 = load(1), r2 = load(2), r3 = load(3);
        const V a = __builtin_shufflevector(r0, r1, 0, 4, 2, 6), b = __builtin_shufflevector(r0, r1, 1, 5, 3, 7);
        const V c = __builtin_shufflevector(r2, r3, 0, 4, 2, 6), d = __builtin_shufflevector(r2, r3, 1, 5, 3, 7);
        store(0, __builtin_shufflevector(a, c, 0, 1, 4, 5));
        store(1, __builtin_shufflevector(b, d, 0, 1, 4, 5));
        store(2, __builtin_shufflevector(a, c, 2, 3, 6, 7));
        store(3, __builtin_shufflevector(b, d, 2, 3, 6, 7));
    } else {
        static_assert(L == 2);
        const V r0 = load(0), r1 = load(1);
        store(0, __builtin_shufflevector(r0, r1, 0, 2));
        store(1, __builtin_shufflevector(r0, r1, 1, 3));
    }
    }
}

}  // namespace QZ_Korvcore_V3::cell_sums::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
