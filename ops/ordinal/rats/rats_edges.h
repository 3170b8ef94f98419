#pragma once
// The edge image shared by the global and the local selection: the Sobel magnitude of the
// source, optionally weighted by a roi, with the magnitudes in [0, minEdge] cleared.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#if defined(__AVX512F__) && defined(__AVX512BW__)
#include <immintrin.h>
#endif

#include "core/image_classes.h"
#include "core/image_operators.h"
#include "ops/edges/gradient_operators.h"
#include "core/base/parallel_loop.h"
#include "core/base/sqrt_table.h"
#include "ops/ordinal/select_replace.h"
#include "parallel/mcp_calib.h"

namespace QZ_Korvcore_V3::rats_detail {

// True when a called operation recorded an error inside a parallel region: the caller must not
// compute on what it left.
inline bool ErrorRecorded() { return InParallelRegion() && DeferredErrorPending(); }

// Fills edges; false when an error was recorded instead of raised.
template <class T>
bool EdgeImage(const OrdImage<T>& image, const std::type_identity_t<OrdImage<T>>* roi, T minEdge, OrdImage<T>& edges) {
    OrdImage<T> direction;  // required by the operator, never written with the magnitude alone
    Sobel(image, edges, direction, GradientMagnitude, T(100), T(0));
    if (ErrorRecorded()) return false;
    if (roi != nullptr) {
        edges *= *roi;
        if (ErrorRecorded()) return false;
    }
    SetSelectedToValue(edges, T(0), minEdge, T(0));
    return !ErrorRecorded();
}

// v kept in the 8-bit type T and read back, on the bits, so that a loop runs in vector lanes.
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

// The sums over an 8-bit image of pixel x edge and of edge, for EdgeImage without a roi and
// with minEdge >= 0: the Sobel magnitudes (rows and columns clamped, the derivatives kept in
// T) with [0, minEdge] cleared, computed row by row and summed at once, never stored. Both sums
// are integers far below 2^53, so they are the double sums of any order, bit for bit. Rows are
// shared out as the Sobel pass shares them.
struct EdgeSums {
    std::int64_t weighted = 0, edges = 0;
};

// Source rows are framed: their edge pixels repeated one column each side, then zeros up to a
// whole number of 32-pixel blocks, so that a block reads its three columns without a test.
constexpr std::int32_t kBlock = 32;

template <class T>
void FrameRow(const T* p, std::int32_t w, std::size_t length, T* framed) {
    framed[0] = p[0];
    std::copy_n(p, w, framed + 1);
    framed[std::int64_t{w} + 1] = p[w - 1];
    std::fill(framed + (std::int64_t{w} + 2), framed + length, T(0));
}

#if defined(__AVX512F__) && defined(__AVX512BW__)
#define KORV_RATS_LANES 1
// The zero-masked forms with every lane set stand for the plain instructions: GCC 12 warns about
// the unmasked ones.
inline constexpr __mmask16 kAll16 = 0xFFFF;
inline constexpr __mmask32 kAll32 = 0xFFFFFFFF;

// The magnitude rule of ByteMagnitude from the sums of squares in 16 lanes; the instruction's
// square root rounds correctly, as std::sqrt does.
template <class T>
inline __m512i MagnitudesOfSquares(__m512i s) {
    const __m512 root = _mm512_maskz_sqrt_ps(kAll16, _mm512_maskz_cvtepi32_ps(kAll16, s));
    const __mmask16 tabled = _mm512_cmplt_epi32_mask(s, _mm512_set1_epi32(QZ_LUTs::kSquareRootTabSize));
    const __m512i e = _mm512_maskz_cvttps_epi32(kAll16, _mm512_mask_add_ps(root, tabled, root, _mm512_set1_ps(0.5f)));
    if constexpr (std::is_signed_v<T>) return _mm512_maskz_srai_epi32(kAll16, _mm512_maskz_slli_epi32(kAll16, e, 24), 24);
    else return _mm512_and_si512(e, _mm512_set1_epi32(0xFF));
}

// ByteMagnitude of 16 pairs of derivatives, their values in T.
template <class T>
inline __m512i ByteMagnitudes(__m512i y, __m512i x) {
    return MagnitudesOfSquares<T>(_mm512_add_epi32(_mm512_mullo_epi32(y, y), _mm512_mullo_epi32(x, x)));
}

// 32 pixels from p, as 16-bit values.
template <class T>
inline __m512i Words(const T* p) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    if constexpr (std::is_signed_v<T>) return _mm512_maskz_cvtepi8_epi16(kAll32, bytes);
    else return _mm512_maskz_cvtepu8_epi16(kAll32, bytes);
}

// 16-bit values kept in T and read back.
template <class T>
inline __m512i LowByteWords(__m512i v) {
    if constexpr (std::is_signed_v<T>) return _mm512_maskz_srai_epi16(kAll32, _mm512_maskz_slli_epi16(kAll32, v, 8), 8);
    else return _mm512_and_si512(v, _mm512_set1_epi16(0xFF));
}
#endif

// Columns [from, to) of a row's sums from the framed rows a (above), b and c (below); at most
// 2^14 columns, so that the sums fit in 32 bits.
template <class T>
EdgeSums ByteEdgeColumns(const T* a, const T* b, const T* c, std::int64_t from, std::int64_t to, std::int32_t low) {
#ifdef KORV_RATS_LANES
    // 32 pixels a block in 16-bit lanes. The derivative pairs, interleaved, give their sums of
    // squares in 32-bit lanes at once (multiply-add of adjacent pairs); the pixels interleaved
    // with their sign words the same way sit in the same lanes, and a sum does not mind the
    // order. Lanes past `to` get derivatives 0: magnitude 0, cleared.
    __m512i weighted = _mm512_setzero_si512(), edges = _mm512_setzero_si512();
    const __m512i lowLanes = _mm512_set1_epi32(low);
    for (std::int64_t x = from; x < to; x += kBlock) {
        const __m512i a0 = Words(a + x), a1 = Words(a + x + 1), a2 = Words(a + x + 2);
        const __m512i c0 = Words(c + x), c1 = Words(c + x + 1), c2 = Words(c + x + 2);
        const __m512i b0 = Words(b + x), b1 = Words(b + x + 1), b2 = Words(b + x + 2);
        const __m512i below = _mm512_add_epi16(_mm512_add_epi16(c0, c2), _mm512_add_epi16(c1, c1));
        const __m512i above = _mm512_add_epi16(_mm512_add_epi16(a0, a2), _mm512_add_epi16(a1, a1));
        const __m512i middle = _mm512_sub_epi16(b2, b0);
        const __m512i across = _mm512_add_epi16(_mm512_add_epi16(_mm512_sub_epi16(a2, a0), _mm512_sub_epi16(c2, c0)),
                                                _mm512_add_epi16(middle, middle));
        const __mmask32 lanes = to - x >= kBlock ? kAll32 : static_cast<__mmask32>((1u << (to - x)) - 1);
        const __m512i dy = _mm512_maskz_mov_epi16(lanes, LowByteWords<T>(_mm512_sub_epi16(below, above)));
        const __m512i dx = _mm512_maskz_mov_epi16(lanes, LowByteWords<T>(across));
        const __m512i pairLo = _mm512_unpacklo_epi16(dy, dx), pairHi = _mm512_unpackhi_epi16(dy, dx);
        const __m512i sign = std::is_signed_v<T> ? _mm512_maskz_srai_epi16(kAll32, b1, 15) : _mm512_setzero_si512();
        const __m512i pixelLo = _mm512_unpacklo_epi16(b1, sign), pixelHi = _mm512_unpackhi_epi16(b1, sign);
        const __m512i eLo = MagnitudesOfSquares<T>(_mm512_madd_epi16(pairLo, pairLo));
        const __m512i eHi = MagnitudesOfSquares<T>(_mm512_madd_epi16(pairHi, pairHi));
        // Cleared: 0 .. low; a negative magnitude compares above as an unsigned number.
        const __m512i keptLo = _mm512_maskz_mov_epi32(_mm512_cmpgt_epu32_mask(eLo, lowLanes), eLo);
        const __m512i keptHi = _mm512_maskz_mov_epi32(_mm512_cmpgt_epu32_mask(eHi, lowLanes), eHi);
        weighted = _mm512_add_epi32(weighted, _mm512_add_epi32(_mm512_mullo_epi32(pixelLo, keptLo),
                                                               _mm512_mullo_epi32(pixelHi, keptHi)));
        edges = _mm512_add_epi32(edges, _mm512_add_epi32(keptLo, keptHi));
    }
    alignas(64) std::int32_t w[16], e[16];
    _mm512_store_si512(w, weighted);
    _mm512_store_si512(e, edges);
    EdgeSums sums;
    for (int k = 0; k < 16; ++k) sums.weighted += w[k], sums.edges += e[k];
    return sums;
#else
    std::int32_t weighted = 0, edges = 0;
#pragma omp simd reduction(+ : weighted, edges)
    for (std::int64_t x = from; x < to; ++x) {
        const std::int32_t dy = LowByte<T>((c[x] + 2 * c[x + 1] + c[x + 2]) - (a[x] + 2 * a[x + 1] + a[x + 2]));
        const std::int32_t dx = LowByte<T>((a[x + 2] - a[x]) + 2 * (b[x + 2] - b[x]) + (c[x + 2] - c[x]));
        const std::int32_t e = ByteMagnitude<T>(dy, dx);
        const std::int32_t kept = e >= 0 && e <= low ? 0 : e;
        weighted += b[x + 1] * kept;
        edges += kept;
    }
    return {weighted, edges};
#endif
}

template <class T>
EdgeSums ByteEdgeSums(const OrdImage<T>& image, T minEdge) {
    static_assert(sizeof(T) == 1);
    const std::int32_t h = image.GetHeight(), w = image.GetWidth();
    const T* first = image.GetFirstPixelPtr();
    std::atomic<std::int64_t> weighted{0}, edges{0};
    const std::int32_t low = minEdge;
    auto rows = [&, first, h, w, low](std::int64_t begin, std::int64_t end) {
        // Three framed source rows, each framed once: row y in slot y % 3.
        const std::size_t length = static_cast<std::size_t>((std::int64_t{w} + kBlock - 1) / kBlock * kBlock) + 2;
        std::vector<T> framed(3 * length);
        std::int64_t held[3] = {-1, -1, -1};
        auto framedRow = [&](std::int64_t y) {
            const std::size_t slot = static_cast<std::size_t>(y % 3);
            T* row = framed.data() + slot * length;
            if (held[slot] != y) FrameRow(first + y * w, w, length, row), held[slot] = y;
            return row;
        };
        std::int64_t sumWeighted = 0, sumEdges = 0;
        for (std::int64_t y = begin; y < end; ++y) {
            const T* a = framedRow(std::max<std::int64_t>(y - 1, 0));
            const T* b = framedRow(y);
            const T* c = framedRow(std::min<std::int64_t>(y + 1, h - 1));
            for (std::int64_t x = 0; x < w; x += 16384) {
                const EdgeSums part = ByteEdgeColumns<T>(a, b, c, x, std::min<std::int64_t>(w, x + 16384), low);
                sumWeighted += part.weighted;
                sumEdges += part.edges;
            }
        }
        weighted.fetch_add(sumWeighted, std::memory_order_relaxed);
        edges.fetch_add(sumEdges, std::memory_order_relaxed);
    };
    ParallelRanges(UseParallel(OpCode::DGEdgeMagnitude, image.NrPixels()), h, rows);
    return {weighted.load(), edges.load()};
}

}  // namespace QZ_Korvcore_V3::rats_detail
