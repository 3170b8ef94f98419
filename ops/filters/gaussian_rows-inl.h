// Included once per target (no include guard of its own): the row kernel of the separable
// Gaussian: one pass across a row computes, a few vectors of pixels at a time, the horizontal
// sums of the newest source row and, from the rows kept before and that newest one still in
// registers, the vertical sums of one result row, cast to the pixel type. Every sum starts at 0
// and adds weight times value in tap order, then divides by the weight sum, all in double:
// whole-vector arithmetic is the scalar rule in every lane, so every target gives the same bits.
#if defined(KORV_OPS_FILTERS_GAUSSIAN_ROWS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_FILTERS_GAUSSIAN_ROWS_INL_H_
#undef KORV_OPS_FILTERS_GAUSSIAN_ROWS_INL_H_
#else
#define KORV_OPS_FILTERS_GAUSSIAN_ROWS_INL_H_
#endif

#include <hwy/highway.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "ops/filters/gaussian_taps.h"
#include "simd/cast_kernel.h"
#include "simd/lane_ops-inl.h"
#include "simd/lanes-inl.h"
#include "ops/filters/widened_lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::gaussian_rows::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The kernel's vectors, as wide as the registers: wider vectors of doubles went through memory
// at every tap.
using Vector = widened_lanes::HWY_NAMESPACE::Doubles;
constexpr std::int32_t kVectorLanes = widened_lanes::HWY_NAMESPACE::kLanes;
// Eight doubles: what LoadAsDouble widens.
using Lanes = double __attribute__((vector_size(64)));

[[gnu::always_inline]] inline Vector Load(const double* p) {
    Vector v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// kVectorLanes pixels of any ordinal type as doubles (exact for every one of them).
template <class T>
[[gnu::always_inline]] inline Vector WidenVector(const T* p) {
    if constexpr (std::is_same_v<T, double>) return Load(p);
    else return widened_lanes::HWY_NAMESPACE::Widened(p);
}

// Eight pixels of any ordinal type as doubles, from whole vectors of the kernel. Always inlined,
// so the 64-byte result never passes a call, whose convention GCC warns differs without AVX-512.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
template <class T>
[[gnu::always_inline]] inline Lanes LoadAsDouble(const T* p) {
    Lanes v;
    for (std::int32_t i = 0; i < kLanes; i += kVectorLanes) {
        const Vector part = WidenVector(p + i);
        std::memcpy(reinterpret_cast<double*>(&v) + i, &part, sizeof part);
    }
    return v;
}
#pragma GCC diagnostic pop

// The last `n` (1 .. kVectorLanes) lanes are dropped; the plain-cast rule to T.
template <class T>
[[gnu::always_inline]] inline void StoreAs(const Vector& v, T* to, std::int32_t n) {
    if (n == kVectorLanes) {
        if constexpr (std::is_same_v<T, double>) {
            std::memcpy(to, &v, sizeof v);
            return;
        }
#if HWY_TARGET != HWY_EMU128 && HWY_TARGET != HWY_SCALAR
        else {
        // One narrowing conversion for a whole vector. The float one rounds as the scalar cast
        // does; the truncating one is the plain-cast rule itself, and narrower types keep the
        // low bytes of each 32-bit lane.
        const hn::ScalableTag<double> dd;
        const auto d = widened_lanes::HWY_NAMESPACE::FromDoubles(v);
        if constexpr (std::is_same_v<T, float>) {
            return hn::StoreU(hn::DemoteTo(hn::Rebind<float, decltype(dd)>(), d), hn::Rebind<float, decltype(dd)>(), to);
        } else {
            static_assert(std::is_integral_v<T> && sizeof(T) <= 4);
            const hn::Rebind<std::int32_t, decltype(dd)> di;
            const auto ints = simd::HWY_NAMESPACE::TruncToInt32(di, d);
            if constexpr (sizeof(T) == 4) {
                return hn::StoreU(ints, di, reinterpret_cast<std::int32_t*>(to));
            } else {
                using U = hwy::UnsignedFromSize<sizeof(T)>;
                const hn::Rebind<U, decltype(dd)> du;
                const auto bits = hn::BitCast(hn::Rebind<std::uint32_t, decltype(dd)>(), ints);
                return hn::StoreU(hn::TruncateTo(du, bits), du, reinterpret_cast<U*>(to));
            }
        }
        }
#endif
    }
    double lanes[kVectorLanes];
    std::memcpy(lanes, &v, sizeof v);
    CastRange(lanes, to, n);
}

// Per row, one of three jobs: kAcross computes the horizontal sums of the framed row `framed`
// into `newRow`; kDown computes the result row `out` from `rows` (one per tap; with kAcross the
// last of them is the row being computed, taken from registers). Rows of doubles are padded to
// whole vectors; `framed` holds the source row with its edge pixels repeated past both ends.
// K > 0: exactly K taps, the weights and row addresses held in registers across the row.
template <class T, class F, bool kAcross, bool kDown, int K>
[[KORV_LINE_ALIGNED_LOOPS]]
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
    auto term = [&](std::size_t j, const Vector& v) { return j == centre ? v : value[j] * v; };
    auto first = [&](const Vector& t) {
        if constexpr (std::is_integral_v<T>) return t;
        else return Vector{} + t;
    };
    // a[b] plus the terms of taps [from, to) in order, tap(j, b) their pixels; the centre tap,
    // if among them, without its product. The centre is split off the loops rather than tested
    // at every tap: with the tap count known only at run time, the test cost a branch per tap.
    // Both lambdas are inlined by force: called, they cost the kernel twice its time.
    auto add = [&]<int kB>(Vector (&a)[kB], std::size_t from, std::size_t to,
                           auto&& tap) __attribute__((always_inline)) {
        const std::size_t split = std::clamp(centre, from, to);
        for (std::size_t j = from; j < split; ++j)
#pragma GCC unroll 16
            for (int b = 0; b < kB; ++b) a[b] = a[b] + value[j] * tap(j, b);
        if (split == centre && split < to) {
#pragma GCC unroll 16
            for (int b = 0; b < kB; ++b) a[b] = a[b] + tap(centre, b);
            from = centre + 1;
        } else {
            from = split;
        }
        for (std::size_t j = from; j < to; ++j)
#pragma GCC unroll 16
            for (int b = 0; b < kB; ++b) a[b] = a[b] + value[j] * tap(j, b);
    };
    // kBlock vectors at x, the last of them holding n (1 .. kVectorLanes) result pixels: 16 pixels
    // (32 with the tap count known at run time) at a time, enough independent sums to hide the
    // additions' latency.
    constexpr int kBlock = (K > 0 ? 16 : 32) / kVectorLanes;
    auto step = [&]<int kB>(std::int32_t x, std::int32_t n) __attribute__((always_inline)) {
        Vector across[kB] = {};
        if constexpr (kAcross) {
            auto pixels = [&](std::size_t j, int b) { return WidenVector(framed + x + kVectorLanes * b + at[j]); };
            Vector a[kB];
#pragma GCC unroll 16
            for (int b = 0; b < kB; ++b) a[b] = term(0, pixels(0, b));
            add(a, 1, cells, pixels);
#pragma GCC unroll 16
            for (int b = 0; b < kB; ++b) {
                across[b] = a[b] / sum;
                std::memcpy(newRow + x + kVectorLanes * b, &across[b], sizeof across[b]);
            }
        }
        if constexpr (kDown) {
            // With kAcross the last tap's row is the one just computed, still in registers.
            auto down = [&](std::size_t j, int b) { return Load(row[j] + x + kVectorLanes * b); };
            auto last = [&](std::size_t j, int b) {
                if constexpr (kAcross) return across[b];
                else return down(j, b);
            };
            Vector a[kB];
            if (cells == 1) {
#pragma GCC unroll 16
                for (int b = 0; b < kB; ++b) a[b] = first(last(0, b));
            } else {
#pragma GCC unroll 16
                for (int b = 0; b < kB; ++b) a[b] = first(term(0, down(0, b)));
                add(a, 1, cells - 1, down);
                add(a, cells - 1, cells, last);
            }
#pragma GCC unroll 16
            for (int b = 0; b < kB; ++b) StoreAs(a[b] / sum, out + x + kVectorLanes * b, b + 1 < kB ? kVectorLanes : n);
        }
    };
    std::int32_t x = 0;
    for (; x + kBlock * kVectorLanes <= w; x += kBlock * kVectorLanes)
        step.template operator()<kBlock>(x, kVectorLanes);
    for (; x < w; x += kVectorLanes) step.template operator()<1>(x, w - x < kVectorLanes ? w - x : kVectorLanes);
}

// Masks of 3, 5 or 7 taps, at most this many, read their framed row in the pixel type and
// convert each tap's pixels as they go; the others read it converted to double once (F = double).
// With 64-byte registers up to 7 taps; with narrower ones a conversion per tap cost more than the
// loads of doubles from 5 taps on (a quarter of the time of 7 taps of bytes).
constexpr std::size_t kFewTaps = simd::HWY_NAMESPACE::kVectorBytes == 64 ? 7 : 3;

// The scalar fallback, run only where no vector target may run, keeps one kernel per job: the tap
// count known at run time, the framed row in doubles.
constexpr bool kFixedTaps = HWY_TARGET != HWY_EMU128 && HWY_TARGET != HWY_SCALAR;

// Whether a mask of `cells` taps reads its framed row in the pixel type.
constexpr bool FramedAsPixels(std::size_t cells) {
    return kFixedTaps && (cells == 3 || cells == 5 || cells == 7) && cells <= kFewTaps;
}

// GaussianRow with the tap count fixed for the common small masks, from framed rows of either
// form. Framed rows of pixels come only with the tap counts FramedAsPixels admits, those of
// doubles only with the others (for double pixels the two are one): no other kernel is compiled.
template <class T, class F, bool kAcross, bool kDown>
void GaussianRowOf(const Taps& taps, const F* framed, double* newRow, const double* const* rows, T* out,
                   std::int32_t w) {
    constexpr bool kPixels = std::is_same_v<F, T>, kDoubles = std::is_same_v<F, double>;
    static_assert(kPixels || kDoubles);
    constexpr auto held = [](std::size_t k) { return kFixedTaps && (FramedAsPixels(k) ? kPixels : kDoubles); };
    switch (taps.cells) {
        case 3:
            if constexpr (held(3)) return GaussianRow<T, F, kAcross, kDown, 3>(taps, framed, newRow, rows, out, w);
            break;
        case 5:
            if constexpr (held(5)) return GaussianRow<T, F, kAcross, kDown, 5>(taps, framed, newRow, rows, out, w);
            break;
        case 7:
            if constexpr (held(7)) return GaussianRow<T, F, kAcross, kDown, 7>(taps, framed, newRow, rows, out, w);
            break;
        default: break;
    }
    if constexpr (kDoubles) GaussianRow<T, F, kAcross, kDown, 0>(taps, framed, newRow, rows, out, w);
}

}  // namespace QZ_Korvcore_V3::gaussian_rows::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
