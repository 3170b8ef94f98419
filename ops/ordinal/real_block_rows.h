#pragma once
// One row of real blocks of a width fixed when compiling, a vector of blocks at a time: a block
// per lane, so every block still adds its pixels one after another in row-major order, starting
// from +0, as the plain loop does. Each source row's values are first sorted into one vector per
// column of the block by two-source permutes.

#include <cstdint>
#include <type_traits>

#if defined(__AVX512F__)
#include <immintrin.h>
#define KORV_REAL_BLOCK_ROWS 1
#endif

namespace QZ_Korvcore_V3::real_block_rows {

#ifdef KORV_REAL_BLOCK_ROWS
template <class T>
struct Vec;
template <>
struct Vec<float> {
    using V = __m512;
    using Mask = __mmask16;
    using Index = std::uint32_t;
    static V Zero() { return _mm512_setzero_ps(); }
    static V Load(Mask m, const float* p) { return _mm512_maskz_loadu_ps(m, p); }
    static void Store(Mask m, float* p, V v) { _mm512_mask_storeu_ps(p, m, v); }
    static V Permute(V a, const Index* index, V b) { return _mm512_permutex2var_ps(a, _mm512_loadu_si512(index), b); }
    static V Blend(Mask m, V a, V b) { return _mm512_mask_blend_ps(m, a, b); }
    static V Add(V a, V b) { return _mm512_add_ps(a, b); }
    static V Divide(V a, float d) { return _mm512_div_ps(a, _mm512_set1_ps(d)); }
};
template <>
struct Vec<double> {
    using V = __m512d;
    using Mask = __mmask8;
    using Index = std::uint64_t;
    static V Zero() { return _mm512_setzero_pd(); }
    static V Load(Mask m, const double* p) { return _mm512_maskz_loadu_pd(m, p); }
    static void Store(Mask m, double* p, V v) { _mm512_mask_storeu_pd(p, m, v); }
    static V Permute(V a, const Index* index, V b) { return _mm512_permutex2var_pd(a, _mm512_loadu_si512(index), b); }
    static V Blend(Mask m, V a, V b) { return _mm512_mask_blend_pd(m, a, b); }
    static V Add(V a, V b) { return _mm512_add_pd(a, b); }
    static V Divide(V a, double d) { return _mm512_div_pd(a, _mm512_set1_pd(d)); }
};

// For block column x: lane c takes value kWidth * c + x of the kWidth vectors of a row, from the
// pair of vectors p that holds it (index into the two, lanes marked in mask[x][p]).
template <class T, int kWidth>
struct ColumnPermutes {
    static constexpr int kLanes = 64 / static_cast<int>(sizeof(T));
    static constexpr int kPairs = (kWidth + 1) / 2;
    typename Vec<T>::Index index[kWidth][kPairs][kLanes];
    std::uint32_t mask[kWidth][kPairs];
};
template <class T, int kWidth>
constexpr ColumnPermutes<T, kWidth> MakeColumnPermutes() {
    constexpr int kLanes = ColumnPermutes<T, kWidth>::kLanes;
    ColumnPermutes<T, kWidth> t{};
    for (int x = 0; x < kWidth; ++x)
        for (int c = 0; c < kLanes; ++c) {
            const int value = kWidth * c + x, vector = value / kLanes;
            t.index[x][vector / 2][c] = static_cast<typename Vec<T>::Index>(vector % 2 * kLanes + value % kLanes);
            t.mask[x][vector / 2] |= std::uint32_t{1} << c;
        }
    return t;
}
template <class T, int kWidth>
inline constexpr ColumnPermutes<T, kWidth> kColumnPermutes = MakeColumnPermutes<T, kWidth>();

template <class Mask>
Mask FirstLanes(std::int64_t n) {
    return static_cast<Mask>(n <= 0 ? 0 : n >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << n) - 1);
}

// kChunks vectors of blocks side by side from block c0, the last of them `lanes` blocks: each
// source row is read along all of them before the next, and their sums are independent.
template <int kWidth, int kChunks, class T>
inline void BlockChunks(const T* top, std::int64_t stride, std::int32_t height, std::int64_t lanes, T* out,
                        bool average, T divisor) {
    using W = Vec<T>;
    using V = typename W::V;
    using Mask = typename W::Mask;
    const ColumnPermutes<T, kWidth>& p = kColumnPermutes<T, kWidth>;
    constexpr int kLanes = ColumnPermutes<T, kWidth>::kLanes, kPairs = ColumnPermutes<T, kWidth>::kPairs;
    // Only the values of the blocks are read: the last vector may end inside the row.
    Mask last[kWidth];
#pragma GCC unroll 16
    for (int v = 0; v < kWidth; ++v) last[v] = FirstLanes<Mask>(lanes * kWidth - std::int64_t{v} * kLanes);
    V sum[kChunks];
#pragma GCC unroll 16
    for (int g = 0; g < kChunks; ++g) sum[g] = W::Zero();
    for (std::int32_t y = 0; y < height; ++y, top += stride) {
#pragma GCC unroll 16
        for (int g = 0; g < kChunks; ++g) {
            const T* row = top + g * kWidth * kLanes;
            V v[kWidth];
#pragma GCC unroll 16
            for (int k = 0; k < kWidth; ++k) v[k] = W::Load(g + 1 < kChunks ? FirstLanes<Mask>(kLanes) : last[k], row + k * kLanes);
#pragma GCC unroll 16
            for (int x = 0; x < kWidth; ++x) {
                V column = W::Permute(v[0], p.index[x][0], v[kWidth > 1 ? 1 : 0]);
#pragma GCC unroll 16
                for (int q = 1; q < kPairs; ++q)
                    column = W::Blend(static_cast<Mask>(p.mask[x][q]), column,
                                      W::Permute(v[2 * q], p.index[x][q], v[2 * q + 1 < kWidth ? 2 * q + 1 : 2 * q]));
                sum[g] = W::Add(sum[g], column);
            }
        }
    }
#pragma GCC unroll 16
    for (int g = 0; g < kChunks; ++g)
        W::Store(FirstLanes<Mask>(g + 1 < kChunks ? kLanes : lanes), out + g * kLanes,
                 average ? W::Divide(sum[g], divisor) : sum[g]);
}

// out[c] = the sum of block c (its mean when average) of the height x kWidth blocks whose top row
// starts at top, for c < blocks.
template <int kWidth, class T>
void BlockRow(const T* top, std::int64_t stride, std::int32_t height, std::int32_t blocks, T* out, bool average,
              T divisor) {
    constexpr int kLanes = ColumnPermutes<T, kWidth>::kLanes, kChunks = 4;
    std::int64_t c = 0;
    for (; c + kChunks * kLanes <= blocks; c += kChunks * kLanes)
        BlockChunks<kWidth, kChunks>(top + c * kWidth, stride, height, kLanes, out + c, average, divisor);
    for (; c < blocks; c += kLanes)
        BlockChunks<kWidth, 1>(top + c * kWidth, stride, height, blocks - c < kLanes ? blocks - c : kLanes, out + c,
                               average, divisor);
}
#endif

}  // namespace QZ_Korvcore_V3::real_block_rows
