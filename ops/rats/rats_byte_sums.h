#pragma once
// The sums over an 8-bit image of pixel x edge and of edge, for the edge image without a roi and
// with minEdge >= 0: the Sobel magnitudes (rows and columns clamped, the derivatives kept in T)
// with [0, minEdge] cleared, computed and summed at once, never stored. The sums are integers
// far below 2^53, so they are the double sums of any order, bit for bit.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#if defined(__AVX512F__) && defined(__AVX512BW__) || defined(__AVX2__)
#include <immintrin.h>
#endif

#include "base/sqrt_table.h"
#include "core/image_classes.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

namespace QZ_Korvcore_V3::rats_detail {

struct EdgeSums {
    std::int64_t weighted = 0, edges = 0;
};

// v kept in the 8-bit type T and read back, on the bits.
template <class T>
inline std::int32_t LowByte(std::int32_t v) {
    static_assert(sizeof(T) == 1);
    if constexpr (std::is_signed_v<T>) return ((v & 0xFF) ^ 0x80) - 0x80;
    else return v & 0xFF;
}

// The gradient magnitude of two 8-bit derivatives y and x (their values in T) as the edge
// operators' rule gives it: the square root of s = y^2 + x^2 (at most 2 x 255^2) rounded half up
// below the root table's end, truncated from there on, kept in T. The float root serves: for
// s below 2^17 the true root lies at least 1 / 724 from a whole number and 1 / 1440 from a half,
// far beyond the float rounding of the root and of adding 1/2 (below 2^-15 each), so truncating
// root + 1/2 (or the root alone) gives the exact rounded (or truncated) integer root.
template <class T>
inline std::int32_t ByteMagnitude(std::int32_t y, std::int32_t x) {
    const std::int32_t s = y * y + x * x;
    const float root = std::sqrt(static_cast<float>(s));
    const float half = s < QZ_LUTs::kSquareRootTabSize ? 0.5f : 0.0f;
    return LowByte<T>(static_cast<std::int32_t>(root + half));
}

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

#if defined(__AVX512F__) && defined(__AVX512BW__)
#define KORV_RATS_LANES 1
// The zero-masked forms with every lane set stand for the plain instructions: GCC 12 warns about
// the unmasked ones.
inline constexpr __mmask16 kAll16 = 0xFFFF;
inline constexpr __mmask32 kAll32 = 0xFFFFFFFF;

// The integer roots of ByteMagnitude from the sums of squares in 16 lanes, before they are kept
// in T; the instruction's square root rounds correctly, as std::sqrt does.
inline __m512i RootsOfSquares(__m512i s) {
    const __m512 root = _mm512_maskz_sqrt_ps(kAll16, _mm512_maskz_cvtepi32_ps(kAll16, s));
    const __mmask16 tabled = _mm512_cmplt_epi32_mask(s, _mm512_set1_epi32(QZ_LUTs::kSquareRootTabSize));
    return _mm512_maskz_cvttps_epi32(kAll16, _mm512_mask_add_ps(root, tabled, root, _mm512_set1_ps(0.5f)));
}

// ByteMagnitude of 64 pairs of derivatives, given on the bits, as 16-bit values in T: pixels
// 0-7 of each 16 in lo, 8-15 in hi (the order of unpacking the bytes with zeros). A signed
// derivative's square is its absolute value's, which the unsigned byte holds (-128 included).
template <class T>
struct MagnitudeWords {
    __m512i lo, hi;

    MagnitudeWords(__m512i dy, __m512i dx) {
        if constexpr (std::is_signed_v<T>) dy = _mm512_abs_epi8(dy), dx = _mm512_abs_epi8(dx);
        const __m512i zero = _mm512_setzero_si512();
        const __m512i yLo = _mm512_unpacklo_epi8(dy, zero), yHi = _mm512_unpackhi_epi8(dy, zero);
        const __m512i xLo = _mm512_unpacklo_epi8(dx, zero), xHi = _mm512_unpackhi_epi8(dx, zero);
        // (y, x) pairs side by side: one multiply-add gives y^2 + x^2 in 32 bits.
        auto roots = [](__m512i pairs) { return RootsOfSquares(_mm512_madd_epi16(pairs, pairs)); };
        const __m512i r0 = roots(_mm512_unpacklo_epi16(yLo, xLo)), r1 = roots(_mm512_unpackhi_epi16(yLo, xLo));
        const __m512i r2 = roots(_mm512_unpacklo_epi16(yHi, xHi)), r3 = roots(_mm512_unpackhi_epi16(yHi, xHi));
        // Packing undoes the unpacking's order; the roots (at most 361) fit.
        lo = InT(_mm512_packus_epi32(r0, r1));
        hi = InT(_mm512_packus_epi32(r2, r3));
    }

   private:
    static __m512i InT(__m512i v) {
        if constexpr (std::is_signed_v<T>)
            return _mm512_maskz_srai_epi16(kAll32, _mm512_maskz_slli_epi16(kAll32, v, 8), 8);
        else return _mm512_and_si512(v, _mm512_set1_epi16(0xFF));
    }
};

// acc + the sums of adjacent 16-bit products, in 32-bit lanes.
inline __m512i AddProductPairs(__m512i acc, __m512i a, __m512i b) {
#ifdef __AVX512VNNI__
    return _mm512_dpwssd_epi32(acc, a, b);
#else
    return _mm512_add_epi32(acc, _mm512_madd_epi16(a, b));
#endif
}
#endif

#if defined(__AVX2__) && !defined(__AVX512F__)
#define KORV_RATS_LANES_256 1
// The forms above in 256-bit lanes, 32 pixels a block.
inline __m256i RootsOfSquares256(__m256i s) {
    const __m256 root = _mm256_sqrt_ps(_mm256_cvtepi32_ps(s));
    const __m256i tabled = _mm256_cmpgt_epi32(_mm256_set1_epi32(QZ_LUTs::kSquareRootTabSize), s);
    // Zero elsewhere: the root itself, exactly.
    const __m256 half = _mm256_and_ps(_mm256_castsi256_ps(tabled), _mm256_set1_ps(0.5f));
    return _mm256_cvttps_epi32(_mm256_add_ps(root, half));
}

template <class T>
struct MagnitudeWords256 {
    __m256i lo, hi;

    MagnitudeWords256(__m256i dy, __m256i dx) {
        if constexpr (std::is_signed_v<T>) dy = _mm256_abs_epi8(dy), dx = _mm256_abs_epi8(dx);
        const __m256i zero = _mm256_setzero_si256();
        const __m256i yLo = _mm256_unpacklo_epi8(dy, zero), yHi = _mm256_unpackhi_epi8(dy, zero);
        const __m256i xLo = _mm256_unpacklo_epi8(dx, zero), xHi = _mm256_unpackhi_epi8(dx, zero);
        auto roots = [](__m256i pairs) { return RootsOfSquares256(_mm256_madd_epi16(pairs, pairs)); };
        const __m256i r0 = roots(_mm256_unpacklo_epi16(yLo, xLo)), r1 = roots(_mm256_unpackhi_epi16(yLo, xLo));
        const __m256i r2 = roots(_mm256_unpacklo_epi16(yHi, xHi)), r3 = roots(_mm256_unpackhi_epi16(yHi, xHi));
        lo = InT(_mm256_packus_epi32(r0, r1));
        hi = InT(_mm256_packus_epi32(r2, r3));
    }

   private:
    static __m256i InT(__m256i v) {
        if constexpr (std::is_signed_v<T>) return _mm256_srai_epi16(_mm256_slli_epi16(v, 8), 8);
        else return _mm256_and_si256(v, _mm256_set1_epi16(0xFF));
    }
};
#endif

// Sums carried across calls: 32-bit lane sums, folded into 64-bit totals before a lane could
// overflow (a block adds at most 4 x 255^2 to a lane). The same layout with and without lanes:
// translation units built for other processors share it.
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

// Adds row y's columns [from, to), at most kSpanColumns of them, to sums; pixels is the row.
template <class T>
void EdgeColumns(const RowsAbout& rows, const T* pixels, std::int64_t from, std::int64_t to, std::int32_t low,
                 LaneSums& sums) {
#ifdef KORV_RATS_LANES
    // 64 pixels a block. Masked loads stop at `to`: lanes past it get derivatives 0, magnitude 0,
    // cleared.
    if (sums.blocks + (to - from + 63) / 64 > LaneSums::kFoldBlocks) sums.Fold();
    sums.blocks += (to - from + 63) / 64;
    // Local copies stay in registers: the byte loads could alias the sums.
    __m512i weighted = _mm512_load_si512(sums.weighted), edges = _mm512_load_si512(sums.edges);
    const __m512i lowWords = _mm512_set1_epi16(static_cast<short>(low)), ones = _mm512_set1_epi16(1);
    // A signed pixel is summed as pixel + 128 (its bits with the top one flipped), 128 x edge
    // taken off again.
    const __m512i offset = _mm512_set1_epi16(-128);
    const __m512i zero = _mm512_setzero_si512();
    for (std::int64_t x = from; x < to; x += 64) {
        const __mmask64 lanes = to - x >= 64 ? ~__mmask64{0} : (__mmask64{1} << (to - x)) - 1;
        auto load = [&](const void* p) { return _mm512_maskz_loadu_epi8(lanes, static_cast<const std::uint8_t*>(p) + x); };
        const __m512i dy = _mm512_sub_epi8(load(rows.below.smooth), load(rows.above.smooth));
        const __m512i twice = load(rows.row.across);
        const __m512i dx = _mm512_add_epi8(_mm512_add_epi8(load(rows.above.across), load(rows.below.across)),
                                           _mm512_add_epi8(twice, twice));
        const MagnitudeWords<T> e(dy, dx);
        // Cleared: 0 .. low; a negative magnitude compares above as an unsigned number.
        const __m512i keptLo = _mm512_maskz_mov_epi16(_mm512_cmpgt_epu16_mask(e.lo, lowWords), e.lo);
        const __m512i keptHi = _mm512_maskz_mov_epi16(_mm512_cmpgt_epu16_mask(e.hi, lowWords), e.hi);
        __m512i p = load(pixels);
        if constexpr (std::is_signed_v<T>) p = _mm512_xor_si512(p, _mm512_set1_epi8(static_cast<char>(0x80)));
        weighted = AddProductPairs(weighted, _mm512_unpacklo_epi8(p, zero), keptLo);
        weighted = AddProductPairs(weighted, _mm512_unpackhi_epi8(p, zero), keptHi);
        const __m512i kept = _mm512_add_epi16(keptLo, keptHi);
        if constexpr (std::is_signed_v<T>) weighted = AddProductPairs(weighted, kept, offset);
        edges = AddProductPairs(edges, kept, ones);
    }
    _mm512_store_si512(sums.weighted, weighted);
    _mm512_store_si512(sums.edges, edges);
#elif defined(KORV_RATS_LANES_256)
    // 32 pixels a block; the columns after the last whole block go one by one.
    const std::int64_t blocks = (to - from) / 32;
    if (sums.blocks + blocks > LaneSums::kFoldBlocks) sums.Fold();
    sums.blocks += blocks;
    __m256i weighted = _mm256_load_si256(reinterpret_cast<const __m256i*>(sums.weighted));
    __m256i edges = _mm256_load_si256(reinterpret_cast<const __m256i*>(sums.edges));
    const __m256i lowWords = _mm256_set1_epi16(static_cast<short>(low)), ones = _mm256_set1_epi16(1);
    const __m256i offset = _mm256_set1_epi16(-128);
    const __m256i zero = _mm256_setzero_si256(), top = _mm256_set1_epi16(static_cast<short>(0x8000));
    // e > low as unsigned 16-bit numbers, compared as signed ones with the top bits flipped.
    const __m256i lowFlipped = _mm256_xor_si256(lowWords, top);
    std::int64_t x = from;
    for (const std::int64_t last = from + 32 * blocks; x < last; x += 32) {
        auto load = [&](const void* p) {
            return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(static_cast<const std::uint8_t*>(p) + x));
        };
        const __m256i dy = _mm256_sub_epi8(load(rows.below.smooth), load(rows.above.smooth));
        const __m256i twice = load(rows.row.across);
        const __m256i dx = _mm256_add_epi8(_mm256_add_epi8(load(rows.above.across), load(rows.below.across)),
                                           _mm256_add_epi8(twice, twice));
        const MagnitudeWords256<T> e(dy, dx);
        const auto kept = [&](__m256i m) {
            return _mm256_and_si256(m, _mm256_cmpgt_epi16(_mm256_xor_si256(m, top), lowFlipped));
        };
        const __m256i keptLo = kept(e.lo), keptHi = kept(e.hi);
        __m256i p = load(pixels);
        if constexpr (std::is_signed_v<T>) p = _mm256_xor_si256(p, _mm256_set1_epi8(static_cast<char>(0x80)));
        weighted = _mm256_add_epi32(weighted, _mm256_madd_epi16(_mm256_unpacklo_epi8(p, zero), keptLo));
        weighted = _mm256_add_epi32(weighted, _mm256_madd_epi16(_mm256_unpackhi_epi8(p, zero), keptHi));
        const __m256i both = _mm256_add_epi16(keptLo, keptHi);
        if constexpr (std::is_signed_v<T>) weighted = _mm256_add_epi32(weighted, _mm256_madd_epi16(both, offset));
        edges = _mm256_add_epi32(edges, _mm256_madd_epi16(both, ones));
    }
    _mm256_store_si256(reinterpret_cast<__m256i*>(sums.weighted), weighted);
    _mm256_store_si256(reinterpret_cast<__m256i*>(sums.edges), edges);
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

// The whole image's sums. Rows are shared out as the Sobel pass shares them.
template <class T>
EdgeSums ByteEdgeSums(const OrdImage<T>& image, T minEdge) {
    static_assert(sizeof(T) == 1);
    const std::int64_t w = image.GetWidth();
    std::atomic<std::int64_t> weighted{0}, edges{0};
    auto rows = [&](std::int64_t begin, std::int64_t end) {
        LaneSums sums;
        ForEachRowAbout(image, begin, end, [&](std::int64_t, const RowsAbout& about, const T* pixels) {
            EdgeSpan(about, pixels, 0, w, minEdge, sums);
        });
        const EdgeSums total = sums.Total();
        weighted.fetch_add(total.weighted, std::memory_order_relaxed);
        edges.fetch_add(total.edges, std::memory_order_relaxed);
    };
    ParallelRanges(UseParallel(OpCode::DGEdgeMagnitude, image.NrPixels()), image.GetHeight(), rows);
    return {weighted.load(), edges.load()};
}

// The sums per tile of a square image cut into tilesPerSide x tilesPerSide square tiles, in
// row order. A piece of rows adds its tiles' sums into the shared ones once per row of tiles.
template <class T>
std::vector<EdgeSums> ByteTileSums(const OrdImage<T>& image, T minEdge, std::int32_t tilesPerSide) {
    static_assert(sizeof(T) == 1);
    const std::int64_t side = image.GetWidth() / tilesPerSide;
    std::vector<EdgeSums> tiles(static_cast<std::size_t>(tilesPerSide) * static_cast<std::size_t>(tilesPerSide));
    auto rows = [&](std::int64_t begin, std::int64_t end) {
        std::vector<LaneSums> band(static_cast<std::size_t>(tilesPerSide));
        std::int64_t bandRow = begin / side;
        auto flush = [&] {
            EdgeSums* shared = tiles.data() + bandRow * tilesPerSide;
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
                EdgeSpan(about, pixels, t * side, (t + 1) * side, minEdge, band[static_cast<std::size_t>(t)]);
        });
        flush();
    };
    ParallelRanges(UseParallel(OpCode::DGEdgeMagnitude, image.NrPixels()), image.GetHeight(), rows);
    return tiles;
}

}  // namespace QZ_Korvcore_V3::rats_detail
