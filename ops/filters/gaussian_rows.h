#pragma once
// The row kernel of the separable Gaussian: one pass across a row computes, eight pixels at a
// time, the horizontal sums of the newest source row and, from the rows kept before and that
// newest one still in registers, the vertical sums of one result row, cast to the pixel type.
// Every sum starts at 0 and adds weight times value in tap order, then divides by the weight
// sum, all in double: whole-vector arithmetic is the scalar rule in every lane.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/base/cast_kernel.h"

#ifdef __AVX512F__
#include <immintrin.h>
#endif

namespace QZ_Korvcore_V3::gaussian_rows {

using Lanes = double __attribute__((vector_size(64)));
constexpr std::int32_t kLanes = 8;

// The non-zero weights in order; shift[j] is tap j's position in a framed row relative to the
// pixel it is summed for.
struct Taps {
    std::size_t cells;
    const std::int64_t* shift;
    const double* values;
    double sum;
};

inline Lanes Load(const double* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Eight pixels of any ordinal type as doubles (exact for every one of them). GCC widens a
// narrow generic vector lane by lane through scalar registers: the processor's own widening
// conversions where there are any (their zero-masked forms with every lane set: the unmasked
// ones pass GCC 12 an undefined vector it warns about).
template <class T>
inline Lanes LoadAsDouble(const T* p) {
#ifdef __AVX512F__
    if constexpr (std::is_same_v<T, double>) return Load(p);
    else if constexpr (std::is_same_v<T, float>) return Lanes(_mm512_maskz_cvtps_pd(0xFF, _mm256_loadu_ps(p)));
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return Lanes(_mm512_maskz_cvtepi32_pd(0xFF, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))));
    else if constexpr (std::is_same_v<T, short>)
        return Lanes(_mm512_maskz_cvtepi32_pd(0xFF, _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)))));
    else if constexpr (std::is_same_v<T, unsigned char>)
        return Lanes(_mm512_maskz_cvtepi32_pd(0xFF, _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)))));
    else {
        static_assert(std::is_same_v<T, char>);  // signed on every build of ours
        return Lanes(_mm512_maskz_cvtepi32_pd(0xFF, _mm256_cvtepi8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)))));
    }
#else
    Lanes v;
    for (std::int32_t i = 0; i < kLanes; ++i) v[i] = static_cast<double>(p[i]);
    return v;
#endif
}

// The last `n` (1 .. 8) lanes are dropped; the plain-cast rule to T.
template <class T>
inline void StoreAs(const Lanes& v, T* to, std::int32_t n) {
#ifdef __AVX512F__
    // One narrowing conversion for a whole vector; it rounds as the scalar cast does.
    if constexpr (std::is_same_v<T, float>)
        if (n == kLanes) return _mm256_storeu_ps(to, _mm512_maskz_cvtpd_ps(0xFF, __m512d(v)));
#endif
    double lanes[kLanes];
    std::memcpy(lanes, &v, sizeof v);
    CastRange(lanes, to, n);
}

// Per row, one of three jobs: kAcross computes the horizontal sums of the framed row `framed`
// into `newRow`; kDown computes the result row `out` from `rows` (one per tap; with kAcross the
// last of them is the row being computed, taken from registers). Rows of doubles are padded to
// whole vectors; `framed` holds the source row with its edge pixels repeated past both ends.
// K > 0: exactly K taps, the weights and row addresses held in registers across the row.
template <class T, class F, bool kAcross, bool kDown, int K>
void GaussianRow(const Taps& taps, const F* framed, double* __restrict newRow, const double* const* rows,
                 T* __restrict out, std::int32_t w) {
    constexpr std::size_t kHeld = K > 0 ? K : 1;
    const std::size_t cells = K > 0 ? K : taps.cells;
    double v[kHeld];
    std::int64_t shift[kHeld];
    const double* from[kHeld];
    if constexpr (K > 0)
        for (std::size_t j = 0; j < kHeld; ++j) {
            v[j] = taps.values[j];
            shift[j] = taps.shift[j];
            from[j] = kDown ? rows[j] : nullptr;
        }
    const double* const value = K > 0 ? v : taps.values;
    const std::int64_t* const at = K > 0 ? shift : taps.shift;
    const double* const* const row = K > 0 ? from : rows;
    const double sum = taps.sum;
    const std::size_t centre = cells / 2;
    // The centre weight is exp(-0) = 1 exactly: its product is the value itself. Integer pixels
    // never give a -0 product, so their sums may start with the first product instead of 0.
    // Neither do the horizontal sums: starting at 0 only turns a sum of -0 terms into +0, and the
    // vertical sum, which does start at 0, gives the same result from either zero.
    auto term = [&](std::size_t j, const Lanes& v) { return j == centre ? v : value[j] * v; };
    auto first = [&](const Lanes& t) {
        if constexpr (std::is_integral_v<T>) return t;
        else return Lanes{} + t;
    };
    // a[b] plus the terms of taps [from, to) in order, tap(j, b) their pixels; the centre tap,
    // if among them, without its product. The centre is split off the loops rather than tested
    // at every tap: with the tap count known only at run time, the test cost a branch per tap.
    // Both lambdas are inlined by force: called, they cost the kernel twice its time.
    auto add = [&]<int kB>(Lanes (&a)[kB], std::size_t from, std::size_t to,
                           auto&& tap) __attribute__((always_inline)) {
        const std::size_t split = std::clamp(centre, from, to);
        for (std::size_t j = from; j < split; ++j)
            for (int b = 0; b < kB; ++b) a[b] = a[b] + value[j] * tap(j, b);
        if (split == centre && split < to) {
            for (int b = 0; b < kB; ++b) a[b] = a[b] + tap(centre, b);
            from = centre + 1;
        } else {
            from = split;
        }
        for (std::size_t j = from; j < to; ++j)
            for (int b = 0; b < kB; ++b) a[b] = a[b] + value[j] * tap(j, b);
    };
    // kBlock vectors at x, the last of them holding n (1 .. 8) result pixels.
    constexpr int kBlock = K > 0 ? 2 : 4;
    auto step = [&]<int kB>(std::int32_t x, std::int32_t n) __attribute__((always_inline)) {
        Lanes across[kB] = {};
        if constexpr (kAcross) {
            auto pixels = [&](std::size_t j, int b) { return LoadAsDouble(framed + x + kLanes * b + at[j]); };
            Lanes a[kB];
            for (int b = 0; b < kB; ++b) a[b] = term(0, pixels(0, b));
            add(a, 1, cells, pixels);
            for (int b = 0; b < kB; ++b) {
                across[b] = a[b] / sum;
                std::memcpy(newRow + x + kLanes * b, &across[b], sizeof across[b]);
            }
        }
        if constexpr (kDown) {
            // With kAcross the last tap's row is the one just computed, still in registers.
            auto down = [&](std::size_t j, int b) { return Load(row[j] + x + kLanes * b); };
            auto last = [&](std::size_t j, int b) {
                if constexpr (kAcross) return across[b];
                else return down(j, b);
            };
            Lanes a[kB];
            if (cells == 1) {
                for (int b = 0; b < kB; ++b) a[b] = first(last(0, b));
            } else {
                for (int b = 0; b < kB; ++b) a[b] = first(term(0, down(0, b)));
                add(a, 1, cells - 1, down);
                add(a, cells - 1, cells, last);
            }
            for (int b = 0; b < kB; ++b) StoreAs(a[b] / sum, out + x + kLanes * b, b + 1 < kB ? kLanes : n);
        }
    };
    std::int32_t x = 0;
    for (; x + kBlock * kLanes <= w; x += kBlock * kLanes) step.template operator()<kBlock>(x, kLanes);
    for (; x < w; x += kLanes) step.template operator()<1>(x, w - x < kLanes ? w - x : kLanes);
}

// Masks of at most this many taps read their framed row in the pixel type and convert each tap's
// pixels as they go; longer ones read it converted to double once (F = double).
constexpr std::size_t kFewTaps = 7;

// GaussianRow with the tap count fixed for the common small masks.
template <class T, class F, bool kAcross, bool kDown>
void GaussianRowOf(const Taps& taps, const F* framed, double* newRow, const double* const* rows, T* out,
                   std::int32_t w) {
    if constexpr (std::is_same_v<F, T>) {
        switch (taps.cells) {
            case 3: return GaussianRow<T, F, kAcross, kDown, 3>(taps, framed, newRow, rows, out, w);
            case 5: return GaussianRow<T, F, kAcross, kDown, 5>(taps, framed, newRow, rows, out, w);
            case 7: return GaussianRow<T, F, kAcross, kDown, 7>(taps, framed, newRow, rows, out, w);
            default: break;
        }
    }
    GaussianRow<T, F, kAcross, kDown, 0>(taps, framed, newRow, rows, out, w);
}

}  // namespace QZ_Korvcore_V3::gaussian_rows
