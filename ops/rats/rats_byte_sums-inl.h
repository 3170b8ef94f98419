// Included once per target (no include guard of its own): the kernels of the 8-bit RATS sums
// (rats_byte_sums.h), the Sobel magnitudes computed and summed a vector of pixels at a time.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include <hwy/highway.h>

#include "base/sqrt_table.h"
#include "core/image_classes.h"
#include "ops/rats/rats_byte_sums.h"
#include "simd/lane_ops-inl.h"

#if defined(KORV_OPS_RATS_BYTE_SUMS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_RATS_BYTE_SUMS_INL_H_
#undef KORV_OPS_RATS_BYTE_SUMS_INL_H_
#else
#define KORV_OPS_RATS_BYTE_SUMS_INL_H_
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::rats_detail::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// A source row's horizontal Sobel parts, columns clamped, on the bits: the smoothing
// r[x-1] + 2 r[x] + r[x+1] and the difference r[x+1] - r[x-1]. Only the low byte of a derivative
// counts, so byte arithmetic that wraps gives it. Each row is prepared once and then serves as
// the row above, the row itself and the row below.
template <class T>
void PrepareRow(const T* row, std::int64_t w, std::uint8_t* __restrict smooth, std::uint8_t* __restrict across) {
    const auto* __restrict r = reinterpret_cast<const std::uint8_t*>(row);
    auto parts = [&](std::int64_t x, std::uint8_t left, std::uint8_t right) {
        smooth[x] = static_cast<std::uint8_t>(left + 2 * r[x] + right);
        across[x] = static_cast<std::uint8_t>(right - left);
    };
    parts(0, r[0], r[std::min<std::int64_t>(1, w - 1)]);
#pragma omp simd
    for (std::int64_t x = 1; x < w - 1; ++x) {
        smooth[x] = static_cast<std::uint8_t>(r[x - 1] + 2 * r[x] + r[x + 1]);
        across[x] = static_cast<std::uint8_t>(r[x + 1] - r[x - 1]);
    }
    if (w > 1) parts(w - 1, r[w - 2], r[w - 1]);
}

struct PreparedRow {
    const std::uint8_t* smooth;
    const std::uint8_t* across;
};

// The three rows about row y: the vertical derivative is the smoothing below minus above, the
// horizontal one the differences above and below plus twice the row's own.
struct RowsAbout {
    PreparedRow above, row, below;
};

// The largest column span one call of EdgeColumns adds: its 32-bit sums stay exact.
constexpr std::int64_t kSpanColumns = 16384;

// Sums carried across calls: 32-bit lane sums, folded into 64-bit totals before a lane could
// overflow (a block adds at most 4 x 255^2 to a lane).
struct LaneSums {
    static constexpr std::int64_t kFoldBlocks = 4096;
    alignas(64) std::int32_t weighted[16] = {}, edges[16] = {};
    std::int64_t blocks = 0;
    EdgeSums folded;

    void Fold() {
        for (int k = 0; k < 16; ++k) folded.weighted += weighted[k], folded.edges += edges[k];
        std::fill_n(weighted, 16, 0);
        std::fill_n(edges, 16, 0);
        blocks = 0;
    }
    EdgeSums Total() {
        Fold();
        return folded;
    }
};

// Adds row y's columns [from, to), at most kSpanColumns of them, to sums one by one.
template <class T>
void EdgeColumnsOneByOne(const RowsAbout& rows, const T* pixels, std::int64_t from, std::int64_t to, std::int32_t low,
                         LaneSums& sums) {
    const auto* sa = rows.above.smooth;
    const auto* sc = rows.below.smooth;
    const auto* da = rows.above.across;
    const auto* db = rows.row.across;
    const auto* dc = rows.below.across;
    std::int32_t weighted = 0, edges = 0;
#pragma omp simd reduction(+ : weighted, edges)
    for (std::int64_t x = from; x < to; ++x) {
        const std::int32_t e = ByteMagnitude<T>(LowByte<T>(sc[x] - sa[x]), LowByte<T>(da[x] + 2 * db[x] + dc[x]));
        const std::int32_t kept = e >= 0 && e <= low ? 0 : e;
        weighted += pixels[x] * kept;
        edges += kept;
    }
    sums.folded.weighted += weighted;
    sums.folded.edges += edges;
}

#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128

// For a block of pixels p and their derivatives dy and dx (on the bits, in byte lanes),
// visit(pixels, magnitudes) twice, a half of the block each: the pixels' values in T and their
// ByteMagnitude in T, in 16-bit lanes, the same lane holding a pixel and its magnitude.
template <class T, class D8, class Visit>
HWY_INLINE void ForEachMagnitudeHalf(D8 d8, hn::Vec<D8> p, hn::Vec<D8> dy, hn::Vec<D8> dx, Visit&& visit) {
    const hn::Repartition<std::int16_t, D8> d16;
    const hn::Repartition<std::int32_t, D8> d32;
    const hn::Repartition<float, D8> df;
    // The lanes of T (char is no lane type).
    using Lane = std::conditional_t<std::is_signed_v<T>, std::int8_t, std::uint8_t>;
    const hn::Repartition<Lane, D8> dT;
    const hn::Half<D8> dh8;
    const hn::Half<decltype(dT)> dhT;
    const hn::Rebind<std::int16_t, decltype(dh8)> dh16;
    // A signed derivative's square is its absolute value's, which the unsigned byte holds (-128
    // included).
    if constexpr (std::is_signed_v<T>) {
        dy = hn::BitCast(d8, hn::Abs(hn::BitCast(dT, dy)));
        dx = hn::BitCast(d8, hn::Abs(hn::BitCast(dT, dx)));
    }
    // Both halves in 16-bit lanes, extended as the lanes' type says.
    const auto widen = [&](auto halfTag, auto v) {
        return std::pair{hn::BitCast(d16, hn::PromoteTo(dh16, hn::LowerHalf(halfTag, v))),
                         hn::BitCast(d16, hn::PromoteTo(dh16, hn::UpperHalf(halfTag, v)))};
    };
    const auto [yLo, yHi] = widen(dh8, dy);
    const auto [xLo, xHi] = widen(dh8, dx);
    // The pixels in T's values, so the products with the magnitudes (in T too) are signed ones.
    const auto [pLo, pHi] = widen(dhT, hn::BitCast(dT, p));
    const auto tabled = hn::Set(df, static_cast<float>(QZ_LUTs::kSquareRootTabSize));
    const auto half = hn::Set(df, 0.5f);
    const auto roots = [&](auto pairs) {
        // (y, x) side by side: one multiply of adjacent pairs gives y^2 + x^2 in 32 bits.
        auto odd = hn::Zero(d32);
        const auto s = hn::RearrangeToOddPlusEven(hn::ReorderWidenMulAccumulate(d32, pairs, pairs, hn::Zero(d32), odd), odd);
        // The sums (below 2^17) are exact floats; the instruction's square root rounds correctly,
        // as std::sqrt does.
        const auto sf = hn::ConvertTo(df, s);
        const auto root = hn::Sqrt(sf);
        return simd::HWY_NAMESPACE::TruncToInt32(d32, hn::Add(root, hn::IfThenElseZero(hn::Lt(sf, tabled), half)));
    };
    // Narrowing the roots (at most 361) of the lower and the upper interleaving undoes it, block
    // by block, so the words are in the order of the pixels' words; then kept in T.
    const auto magnitudes = [&](auto y, auto x) {
        const auto words = hn::ReorderDemote2To(d16, roots(hn::InterleaveLower(d16, y, x)),
                                                roots(hn::InterleaveUpper(d16, y, x)));
        if constexpr (std::is_signed_v<T>) return hn::ShiftRight<8>(hn::ShiftLeft<8>(words));
        else return hn::And(words, hn::Set(d16, 0xFF));
    };
    visit(pLo, magnitudes(yLo, xLo));
    visit(pHi, magnitudes(yHi, xHi));
}

#endif

// Adds row y's columns [from, to), at most kSpanColumns of them, to sums; pixels is the row.
template <class T>
void EdgeColumns(const RowsAbout& rows, const T* pixels, std::int64_t from, std::int64_t to, std::int32_t low,
                 LaneSums& sums) {
#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
    // A block of pixels a vector; the columns after the last whole block go one by one.
    const hn::ScalableTag<std::uint8_t> d8;
    const hn::Repartition<std::int32_t, decltype(d8)> d32;
    const hn::Repartition<std::int16_t, decltype(d8)> d16;
    const std::int64_t n = static_cast<std::int64_t>(hn::Lanes(d8));
    const std::int64_t blocks = (to - from) / n;
    if (sums.blocks + blocks > LaneSums::kFoldBlocks) sums.Fold();
    sums.blocks += blocks;
    // Local copies stay in registers: the byte loads could alias the sums.
    auto weighted = hn::Load(d32, sums.weighted), edges = hn::Load(d32, sums.edges);
    const auto lowWords = hn::Set(d16, static_cast<std::int16_t>(low)), ones = hn::Set(d16, 1);
    std::int64_t x = from;
    for (const std::int64_t last = from + n * blocks; x < last; x += n) {
        const auto load = [&](const void* p) { return hn::LoadU(d8, static_cast<const std::uint8_t*>(p) + x); };
        const auto dy = hn::Sub(load(rows.below.smooth), load(rows.above.smooth));
        const auto twice = load(rows.row.across);
        const auto dx = hn::Add(hn::Add(load(rows.above.across), load(rows.below.across)), hn::Add(twice, twice));
        auto kept = [&](auto e) {
            // Cleared: 0 .. low; a negative magnitude compares above as an unsigned number.
            hn::Mask<decltype(d16)> above;
            if constexpr (std::is_signed_v<T>) {
                const hn::RebindToUnsigned<decltype(d16)> du16;
                above = hn::RebindMask(d16, hn::Gt(hn::BitCast(du16, e), hn::BitCast(du16, lowWords)));
            } else {
                above = hn::Gt(e, lowWords);
            }
            return hn::IfThenElseZero(above, e);
        };
        auto both = hn::Zero(d16);
        ForEachMagnitudeHalf<T>(d8, load(pixels), dy, dx, [&](auto px, auto e) {
            const auto k = kept(e);
            // Adjacent pixel x magnitude products added in pairs, in 32 bits.
            auto unused = hn::Zero(d32);
            weighted = hn::ReorderWidenMulAccumulate(d32, px, k, weighted, unused);
            both = hn::Add(both, k);
        });
        auto unused = hn::Zero(d32);
        edges = hn::ReorderWidenMulAccumulate(d32, both, ones, edges, unused);
    }
    hn::Store(weighted, d32, sums.weighted);
    hn::Store(edges, d32, sums.edges);
    EdgeColumnsOneByOne<T>(rows, pixels, x, to, low, sums);
#else
    EdgeColumnsOneByOne<T>(rows, pixels, from, to, low, sums);
#endif
}

// Rows [begin, end) of the image, each source row prepared once, handed with the rows about it
// to visit(y, rows, pixels).
template <class T, class Visit>
void ForEachRowAbout(const OrdImage<T>& image, std::int64_t begin, std::int64_t end, Visit&& visit) {
    const std::int64_t h = image.GetHeight(), w = image.GetWidth();
    const T* first = image.GetFirstPixelPtr();
    // Row y's parts in slot y % 3.
    const std::size_t length = static_cast<std::size_t>(w);
    std::vector<std::uint8_t> parts(6 * length);
    std::int64_t held[3] = {-1, -1, -1};
    auto prepared = [&](std::int64_t y) {
        const std::size_t slot = static_cast<std::size_t>(y % 3);
        std::uint8_t* smooth = parts.data() + 2 * slot * length;
        std::uint8_t* across = smooth + length;
        if (held[slot] != y) PrepareRow(first + y * w, w, smooth, across), held[slot] = y;
        return PreparedRow{smooth, across};
    };
    for (std::int64_t y = begin; y < end; ++y) {
        const PreparedRow above = prepared(std::max<std::int64_t>(y - 1, 0));
        const PreparedRow row = prepared(y);
        const PreparedRow below = prepared(std::min<std::int64_t>(y + 1, h - 1));
        visit(y, RowsAbout{above, row, below}, first + y * w);
    }
}

// Adds row y's columns [from, to), of any length, to sums.
template <class T>
void EdgeSpan(const RowsAbout& rows, const T* pixels, std::int64_t from, std::int64_t to, std::int32_t low,
              LaneSums& sums) {
    for (std::int64_t x = from; x < to; x += kSpanColumns)
        EdgeColumns<T>(rows, pixels, x, std::min(to, x + kSpanColumns), low, sums);
}

// The sums of rows [begin, end).
template <class T>
EdgeSums RowsEdgeSums(const OrdImage<T>& image, std::int64_t begin, std::int64_t end, std::int32_t low) {
    const std::int64_t w = image.GetWidth();
    LaneSums sums;
    ForEachRowAbout(image, begin, end, [&](std::int64_t, const RowsAbout& about, const T* pixels) {
        EdgeSpan(about, pixels, 0, w, low, sums);
    });
    return sums.Total();
}

// Adds the tile sums of rows [begin, end) into tiles, the shared ones, once per row of tiles.
template <class T>
void RowsTileSums(const OrdImage<T>& image, std::int64_t begin, std::int64_t end, std::int32_t low,
                  std::int32_t tilesPerSide, EdgeSums* tiles) {
    const std::int64_t side = image.GetWidth() / tilesPerSide;
    std::vector<LaneSums> band(static_cast<std::size_t>(tilesPerSide));
    std::int64_t bandRow = begin / side;
    auto flush = [&] {
        EdgeSums* shared = tiles + bandRow * tilesPerSide;
        for (std::size_t t = 0; t < band.size(); ++t) {
            const EdgeSums total = band[t].Total();
            std::atomic_ref(shared[t].weighted).fetch_add(total.weighted, std::memory_order_relaxed);
            std::atomic_ref(shared[t].edges).fetch_add(total.edges, std::memory_order_relaxed);
            band[t] = LaneSums{};
        }
    };
    ForEachRowAbout(image, begin, end, [&](std::int64_t y, const RowsAbout& about, const T* pixels) {
        if (y / side != bandRow) flush(), bandRow = y / side;
        for (std::int64_t t = 0; t < tilesPerSide; ++t)
            EdgeSpan(about, pixels, t * side, (t + 1) * side, low, band[static_cast<std::size_t>(t)]);
    });
    flush();
}

}  // namespace QZ_Korvcore_V3::rats_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
