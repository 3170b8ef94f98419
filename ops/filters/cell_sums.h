#pragma once
// The double sums of a row of window positions, each adding its cells one by one in the order
// of the offset table (included by the filters' translation units only). A block of positions
// keeps its sums in vector registers for the whole table: a sum read and written back in memory
// for every cell would cost more than the addition itself. The order of the additions of each
// position is that of the plain loop, so the sums are the same bit for bit.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "ops/filters/widened_lanes.h"
#include "simd/native_vector.h"

// The builds whose vectors of doubles hold eight (native_vector.h).
#if defined(__AVX512F__) && defined(__AVX512BW__)
#define KORV_CELL_SUMS_512 1
#include <immintrin.h>

#include "ops/geometry/tile_transpose.h"
#endif

namespace QZ_Korvcore_V3::cell_sums {

// Sums as wide as the registers: wider vectors of doubles went through memory.
using Doubles = NativeVector<double>::type;
inline constexpr int kLanes = static_cast<int>(NativeVector<double>::kLanes);
// Sums held at once: enough independent additions to hide their latency.
inline constexpr int kBlockVectors = 8;

// kLanes pixels from at[0 .. kLanes) as doubles.
template <class T>
[[gnu::always_inline]] inline Doubles Widened(const T* at) {
#if defined(KORV_CELL_SUMS_512)
    // One conversion of eight values, integers through 32 bits (the generic form converts in
    // pieces and joins them). The masked forms: the plain ones trip a false uninitialised
    // warning in GCC 12.
    const __m512d zero = _mm512_setzero_pd();
    const __mmask8 all = 0xFF;
    if constexpr (std::is_same_v<T, float>) {
        return reinterpret_cast<Doubles>(_mm512_mask_cvtps_pd(zero, all, _mm256_loadu_ps(at)));
    } else if constexpr (std::is_integral_v<T> && sizeof(T) <= 4) {
        __m256i ints;
        if constexpr (sizeof(T) == 4) ints = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        else if constexpr (sizeof(T) == 2) ints = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
        else if constexpr (std::is_signed_v<T>) ints = _mm256_cvtepi8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)));
        else ints = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)));
        return reinterpret_cast<Doubles>(_mm512_mask_cvtepi32_pd(zero, all, ints));
    }
    typedef T Pixels __attribute__((vector_size(kLanes * sizeof(T))));
    Pixels v;
    std::memcpy(&v, at, sizeof v);
    return __builtin_convertvector(v, Doubles);
#else
    return widened_lanes::Widened(at);
#endif
}

// s + x, in one rounding as the addition rounds. On the multiply-add units x·1 + s is that sum to
// the bit (the product is exact, and the one rounding is the addition's), and those units stand
// idle while the pixels' conversions keep the adders busy.
[[gnu::always_inline]] inline Doubles Add(Doubles s, Doubles x) {
#if defined(KORV_CELL_SUMS_512)
    return reinterpret_cast<Doubles>(_mm512_fmadd_pd(reinterpret_cast<__m512d>(x), _mm512_set1_pd(1.0),
                                                     reinterpret_cast<__m512d>(s)));
#else
    return s + x;
#endif
}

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
#if defined(KORV_CELL_SUMS_512)
    return reinterpret_cast<Doubles>(_mm512_load_pd(at));
#else
    Doubles x;
    std::memcpy(&x, at, sizeof x);
    return x;
#endif
}
[[gnu::always_inline]] inline void StoreLine(double* at, Doubles x) {
#if defined(KORV_CELL_SUMS_512)
    _mm512_store_pd(at, reinterpret_cast<__m512d>(x));
#else
    std::memcpy(at, &x, sizeof x);
#endif
}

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

// to[r * toStride + q] = from[q * fromStride + r] for q, r < kLanes: between rows and lanes. With
// eight lanes through the library's tile transposition (doubles moved as 8-byte words); with
// fewer, in the registers' own interleaving shuffles.
template <int L = kLanes>
[[gnu::always_inline]] inline void TransposeLanes(const double* from, std::ptrdiff_t fromStride, double* to,
                                                  std::ptrdiff_t toStride) {
#if defined(KORV_CELL_SUMS_512)
    using tile_transpose::Row8;
    Row8<std::uint64_t> r[8];
    for (int q = 0; q < 8; ++q) tile_transpose::LoadRow<std::uint64_t>(from + q * fromStride, r[q]);
    tile_transpose::Transpose8<std::uint64_t>(r);
    for (int q = 0; q < 8; ++q) tile_transpose::StoreRow<std::uint64_t>(to + q * toStride, r[q]);
#else
    // Named vectors, loaded and stored whole: arrays of them were kept in memory and moved in
    // halves. (V is Doubles, named through L so that only this build's branch is compiled.)
    using V = typename NativeVector<double, L * sizeof(double)>::type;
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
#endif
}

}  // namespace QZ_Korvcore_V3::cell_sums

#undef KORV_CELL_SUMS_512
