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
#elif defined(__AVX2__)
#include <immintrin.h>
#define KORV_REAL_BLOCK_ROWS_256 1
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

#ifdef KORV_REAL_BLOCK_ROWS_256
// The same in 256-bit lanes for blocks 2 or 4 wide: the kWidth vectors of a source row's values
// of one vector of blocks are sorted into one vector per column of the block by in-lane shuffles
// (and, for 2-wide doubles and floats, cross-lane moves), which leave the blocks in an order of
// their own; the finished sums are put back in block order once.
template <class T, int kWidth>
struct Columns256;

template <int kWidth>
struct Columns256<float, kWidth> {
    using V = __m256;
    static constexpr int kLanes = 8;
    static V Zero() { return _mm256_setzero_ps(); }
    static V Add(V a, V b) { return _mm256_add_ps(a, b); }
    static V Divide(V a, float d) { return _mm256_div_ps(a, _mm256_set1_ps(d)); }
    static void Store(float* p, V v) { _mm256_storeu_ps(p, v); }
    // Adds the columns of the row's 8 blocks from p to sum, in turn.
    static V AddRow(V sum, const float* p) {
        if constexpr (kWidth == 2) {
            // Blocks 0 1 4 5 | 2 3 6 7.
            const V v0 = _mm256_loadu_ps(p), v1 = _mm256_loadu_ps(p + 8);
            return Add(Add(sum, _mm256_shuffle_ps(v0, v1, 0x88)), _mm256_shuffle_ps(v0, v1, 0xDD));
        } else {
            // Blocks 0 2 4 6 | 1 3 5 7.
            const V v0 = _mm256_loadu_ps(p), v1 = _mm256_loadu_ps(p + 8);
            const V v2 = _mm256_loadu_ps(p + 16), v3 = _mm256_loadu_ps(p + 24);
            const V t0 = _mm256_unpacklo_ps(v0, v1), t1 = _mm256_unpackhi_ps(v0, v1);
            const V t2 = _mm256_unpacklo_ps(v2, v3), t3 = _mm256_unpackhi_ps(v2, v3);
            sum = Add(sum, _mm256_shuffle_ps(t0, t2, 0x44));
            sum = Add(sum, _mm256_shuffle_ps(t0, t2, 0xEE));
            sum = Add(sum, _mm256_shuffle_ps(t1, t3, 0x44));
            return Add(sum, _mm256_shuffle_ps(t1, t3, 0xEE));
        }
    }
    static V InBlockOrder(V v) {
        if constexpr (kWidth == 2) return _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(v), 0xD8));
        else return _mm256_permutevar8x32_ps(v, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
    }
};

template <int kWidth>
struct Columns256<double, kWidth> {
    using V = __m256d;
    static constexpr int kLanes = 4;
    static V Zero() { return _mm256_setzero_pd(); }
    static V Add(V a, V b) { return _mm256_add_pd(a, b); }
    static V Divide(V a, double d) { return _mm256_div_pd(a, _mm256_set1_pd(d)); }
    static void Store(double* p, V v) { _mm256_storeu_pd(p, v); }
    static V AddRow(V sum, const double* p) {
        const V v0 = _mm256_loadu_pd(p), v1 = _mm256_loadu_pd(p + 4);
        if constexpr (kWidth == 2) {
            // Blocks 0 2 | 1 3.
            return Add(Add(sum, _mm256_unpacklo_pd(v0, v1)), _mm256_unpackhi_pd(v0, v1));
        } else {
            // Block order.
            const V v2 = _mm256_loadu_pd(p + 8), v3 = _mm256_loadu_pd(p + 12);
            const V t0 = _mm256_unpacklo_pd(v0, v1), t1 = _mm256_unpackhi_pd(v0, v1);
            const V t2 = _mm256_unpacklo_pd(v2, v3), t3 = _mm256_unpackhi_pd(v2, v3);
            sum = Add(sum, _mm256_permute2f128_pd(t0, t2, 0x20));
            sum = Add(sum, _mm256_permute2f128_pd(t1, t3, 0x20));
            sum = Add(sum, _mm256_permute2f128_pd(t0, t2, 0x31));
            return Add(sum, _mm256_permute2f128_pd(t1, t3, 0x31));
        }
    }
    static V InBlockOrder(V v) {
        if constexpr (kWidth == 2) return _mm256_permute4x64_pd(v, 0xD8);
        else return v;
    }
};

// out[c] = the sum of block c (its mean when average) of the height x kWidth blocks whose top row
// starts at top, for c < blocks; the blocks after the last whole vector of them one by one.
template <int kWidth, class T>
void BlockRow256(const T* top, std::int64_t stride, std::int32_t height, std::int32_t blocks, T* out, bool average,
                 T divisor) {
    static_assert(kWidth == 2 || kWidth == 4);
    using C = Columns256<T, kWidth>;
    constexpr int kLanes = C::kLanes;
    std::int32_t c = 0;
    for (; c + kLanes <= blocks; c += kLanes) {
        typename C::V sum = C::Zero();
        const T* row = top + static_cast<std::int64_t>(c) * kWidth;
        for (std::int32_t y = 0; y < height; ++y, row += stride) sum = C::AddRow(sum, row);
        sum = C::InBlockOrder(sum);
        C::Store(out + c, average ? C::Divide(sum, divisor) : sum);
    }
    for (; c < blocks; ++c) {
        T sum{};
        const T* row = top + static_cast<std::int64_t>(c) * kWidth;
        for (std::int32_t y = 0; y < height; ++y, row += stride)
            for (int x = 0; x < kWidth; ++x) sum += row[x];
        out[c] = average ? sum / divisor : sum;
    }
}
#endif

}  // namespace QZ_Korvcore_V3::real_block_rows
