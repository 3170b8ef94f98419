#include "ops/multichannel/band_stretch.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/multichannel/band_stretch.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/pixel_type_lists.h"
#include "ops/ordinal/stretch_rule.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"
#include "parallel/reduction.h"

// The types the kernels and their callers share, compiled once.
#ifndef KORV_OPS_MULTICHANNEL_BAND_STRETCH_SHARED_
#define KORV_OPS_MULTICHANNEL_BAND_STRETCH_SHARED_
namespace QZ_Korvcore_V3::band_stretch_detail {
// Pixels per block: a block of `bands` vectors holds kLanes whole pixels, so value j of every
// block belongs to band j mod bands and a plain loop over the block runs in vector lanes.
template <class T>
constexpr std::int64_t kLanes = 64 / sizeof(T);

// An integer as wide as T, so a select on it stays in T's vector lanes.
template <class T>
using LaneMask = std::conditional_t<sizeof(T) == 8, std::int64_t, std::conditional_t<sizeof(T) == 4, std::int32_t, std::int16_t>>;

// The rule of each lane of a block; a band of one value keeps its values.
template <class T>
struct LaneRules {
    std::vector<T> min;
    std::vector<double> scale, offset;
    std::vector<LaneMask<T>> keep;  // all bits set where the band keeps its values, else 0
};

}  // namespace QZ_Korvcore_V3::band_stretch_detail
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::band_stretch_detail::HWY_NAMESPACE {

// The running extremes of lane j of the blocks of `pixels` pixels from p; the values of a last
// incomplete block go to the first lanes, whose bands they share.
template <class T>
[[gnu::noinline]] void ExtremesOfSpan(const T* p, std::int64_t pixels, std::int64_t bands, T* __restrict lo,
                                      T* __restrict hi) {
    const std::int64_t k = bands * kLanes<T>;
    const std::int64_t blocks = pixels / kLanes<T>;
    for (std::int64_t b = 0; b < blocks; ++b, p += k) {
        const T* __restrict q = p;
        // v < lo ? v : lo is the processor's min instruction: a NaN keeps the lane's value.
#pragma omp simd
        for (std::int64_t j = 0; j < k; ++j) {
            const T v = q[j];
            lo[j] = v < lo[j] ? v : lo[j];
            hi[j] = v > hi[j] ? v : hi[j];
        }
    }
    const std::int64_t rest = (pixels - blocks * kLanes<T>)*bands;
    for (std::int64_t j = 0; j < rest; ++j) {
        const T v = p[j];
        lo[j] = v < lo[j] ? v : lo[j];
        hi[j] = v > hi[j] ? v : hi[j];
    }
}

template <class T>
[[gnu::noinline]] void StretchSpan(T* p, std::int64_t pixels, std::int64_t bands, const LaneRules<T>& rules) {
    const std::int64_t k = bands * kLanes<T>;
    const std::int64_t blocks = pixels / kLanes<T>;
    const T* __restrict min = rules.min.data();
    const double* __restrict scale = rules.scale.data();
    const double* __restrict offset = rules.offset.data();
    const LaneMask<T>* __restrict keep = rules.keep.data();
    auto stretch = [=](T* __restrict q, std::int64_t count) {
#pragma omp simd
        for (std::int64_t j = 0; j < count; ++j) {
            const T v = q[j];
            const T s = StretchRule<T>{min[j], scale[j], offset[j]}(v);
            // A blend of the bits rather than a select: GCC moves the rule of a select into a
            // branch, which keeps the real types out of vector lanes.
            using M = LaneMask<T>;
            q[j] = std::bit_cast<T>(static_cast<M>((std::bit_cast<M>(v) & keep[j]) | (std::bit_cast<M>(s) & ~keep[j])));
        }
    };
    for (std::int64_t b = 0; b < blocks; ++b, p += k) stretch(p, k);
    stretch(p, (pixels - blocks * kLanes<T>)*bands);
}

// The look-up of eight pixels of kBands bytes at a time, read and written as 64-bit words, not a
// byte per value (nor AVX2 gathers from the tables widened to 32 bits, nor shuffles of 16-value
// rows of them in planes of each band).
template <int kBands>
std::int64_t LookUpWords(const std::uint8_t* __restrict tables, std::uint8_t* __restrict p, std::int64_t pixels) {
    std::int64_t i = 0;
    for (; i + 8 <= pixels; i += 8) {
        std::uint8_t* __restrict block = p + i * kBands;
        std::uint64_t in[kBands], out[kBands] = {};
        std::memcpy(in, block, sizeof in);
#pragma GCC unroll 32
        for (int k = 0; k < 8 * kBands; ++k) {
            const unsigned v = static_cast<unsigned>(in[k / 8] >> (8 * (k % 8))) & 0xFF;
            out[k / 8] |= std::uint64_t{tables[256 * (k % kBands) + v]} << (8 * (k % 8));
        }
        std::memcpy(block, out, sizeof out);
    }
    return i * kBands;
}

// p[e] = tables[e mod bands][p[e]] for the values of `pixels` pixels.
inline void LookUpBandBytes(const std::uint8_t* tables, std::int64_t bands, std::uint8_t* p, std::int64_t pixels) {
    const std::int64_t n = pixels * bands;
    std::int64_t e = 0;
    switch (bands) {
        case 1: e = LookUpWords<1>(tables, p, pixels); break;
        case 2: e = LookUpWords<2>(tables, p, pixels); break;
        case 3: e = LookUpWords<3>(tables, p, pixels); break;
        case 4: e = LookUpWords<4>(tables, p, pixels); break;
        default: break;
    }
    for (; e < n; e += bands)
        for (std::int64_t b = 0; b < bands; ++b) p[e + b] = tables[256 * b + p[e + b]];
}

}  // namespace QZ_Korvcore_V3::band_stretch_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

namespace band_stretch_detail {
// The first value of band b equal to v (-0 and +0 are equal): which zero an extreme is when it
// is zero, as the band's own search keeps the first of equal values.
template <class T>
T FirstEqualInBand(const T* p, std::int64_t pixels, std::int64_t bands, std::int64_t b, T v) {
    for (std::int64_t i = 0; i < pixels; ++i)
        if (p[i * bands + b] == v) return p[i * bands + b];
    return v;
}

template <class T>
void BandExtremes(const T* p, std::int64_t pixels, std::int64_t bands, std::vector<T>& lo, std::vector<T>& hi) {
    constexpr T kMinStart = std::numeric_limits<T>::max();
    constexpr T kMaxStart = std::numeric_limits<T>::lowest();
    const auto nb = static_cast<std::size_t>(bands);
    // Each piece's extremes per band, merged after: a lock around the merge made the pieces that
    // finished together wait for one another in the system.
    struct Extremes {
        std::vector<T> lo, hi;
    };
    Extremes found = ParallelCombine(
        UseParallel(OpCode::MinMaxPixel, pixels * bands), pixels, 1,
        Extremes{std::vector<T>(nb, kMinStart), std::vector<T>(nb, kMaxStart)},
        [p, bands, nb, kMinStart, kMaxStart](std::int64_t begin, std::int64_t end) {
            const std::size_t k = nb * static_cast<std::size_t>(kLanes<T>);
            Extremes piece{std::vector<T>(k, kMinStart), std::vector<T>(k, kMaxStart)};
            KORV_DISPATCH_IN(band_stretch_detail::, ExtremesOfSpan<T>)(p + begin * bands, end - begin, bands, piece.lo.data(), piece.hi.data());
            // The lanes folded into their bands.
            for (std::size_t b = 0; b < nb; ++b)
                for (std::size_t j = b + nb; j < k; j += nb) {
                    if (piece.lo[j] < piece.lo[b]) piece.lo[b] = piece.lo[j];
                    if (piece.hi[j] > piece.hi[b]) piece.hi[b] = piece.hi[j];
                }
            piece.lo.resize(nb);
            piece.hi.resize(nb);
            return piece;
        },
        [nb](Extremes a, const Extremes& b) {
            for (std::size_t i = 0; i < nb; ++i) {
                if (b.lo[i] < a.lo[i]) a.lo[i] = b.lo[i];
                if (b.hi[i] > a.hi[i]) a.hi[i] = b.hi[i];
            }
            return a;
        });
    lo = std::move(found.lo);
    hi = std::move(found.hi);
    if constexpr (std::is_floating_point_v<T>) {
        for (std::int64_t b = 0; b < bands; ++b) {
            const auto s = static_cast<std::size_t>(b);
            if (lo[s] == 0) lo[s] = FirstEqualInBand(p, pixels, bands, b, lo[s]);
            if (hi[s] == 0) hi[s] = FirstEqualInBand(p, pixels, bands, b, hi[s]);
        }
    }
}

}  // namespace band_stretch_detail

using band_stretch_detail::BandExtremes;
using band_stretch_detail::kLanes;
using band_stretch_detail::LaneMask;
using band_stretch_detail::LaneRules;

template <class T>
void StretchEachBand(OrdImage<T>& image, const std::vector<T>& low, const std::vector<T>& high) {
    const std::int64_t bands = image.GetNrChans();
    const std::int64_t pixels = static_cast<std::int64_t>(image.GetHeight()) * (image.GetWidth() / bands);
    T* p = image.GetFirstPixelPtr();
    std::vector<T> lo, hi;
    BandExtremes(p, pixels, bands, lo, hi);

    std::vector<StretchRule<T>> rules(static_cast<std::size_t>(bands));
    std::vector<bool> keep(static_cast<std::size_t>(bands));
    for (std::size_t b = 0; b < rules.size(); ++b) {
        keep[b] = lo[b] == hi[b];
        if (!keep[b]) rules[b] = StretchRule<T>::Of(lo[b], hi[b], low[b], high[b]);
    }
    const bool parallel = UseParallel(OpCode::ContrastStretch, pixels * bands);
    if constexpr (sizeof(T) == 1) {
        // 256 values per band: their results once, then looked up.
        std::vector<std::uint8_t> tables(static_cast<std::size_t>(256 * bands));
        for (std::size_t b = 0; b < rules.size(); ++b)
            for (int u = 0; u < 256; ++u) {
                const auto v = static_cast<T>(static_cast<std::uint8_t>(u));
                tables[256 * b + static_cast<std::size_t>(u)] = static_cast<std::uint8_t>(keep[b] ? v : rules[b](v));
            }
        auto* bytes = reinterpret_cast<std::uint8_t*>(p);
        ParallelRanges(parallel, pixels, [&](std::int64_t begin, std::int64_t end) {
            KORV_DISPATCH_IN(band_stretch_detail::, LookUpBandBytes)(tables.data(), bands, bytes + begin * bands, end - begin);
        });
    } else {
        LaneRules<T> lanes;
        const auto k = static_cast<std::size_t>(bands * kLanes<T>);
        lanes.min.resize(k);
        lanes.scale.resize(k);
        lanes.offset.resize(k);
        lanes.keep.resize(k);
        for (std::size_t j = 0; j < k; ++j) {
            const std::size_t b = j % static_cast<std::size_t>(bands);
            lanes.min[j] = rules[b].min;
            lanes.scale[j] = rules[b].scale;
            lanes.offset[j] = rules[b].offset;
            lanes.keep[j] = keep[b] ? LaneMask<T>(-1) : LaneMask<T>(0);
        }
        ParallelRanges(parallel, pixels, [&](std::int64_t begin, std::int64_t end) {
            KORV_DISPATCH_IN(band_stretch_detail::, StretchSpan<T>)(p + begin * bands, end - begin, bands, lanes);
        });
    }
}

#define KORV_INSTANTIATE(T) template void StretchEachBand(OrdImage<T>&, const std::vector<T>&, const std::vector<T>&);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
