// The blend of local equalisation for byte pixels, a vector of pixels at a time: the four
// mappings about a cell, with the bin of every grey value folded in (a mapped value never
// exceeds the image's maximum, a byte), are one table of 256 words, the value's upper-left,
// upper-right, lower-left and lower-right mapping in bytes 0 to 3, so one look-up a pixel
// fetches all four. The blend is the 32-bit rule of the scalar form: xInv * left + x * right is
// exact in a multiply-add of 16-bit pairs (x, xInv <= 32767 and the values <= 255), the row
// weights then multiply and add modulo 2^32 as the scalar numbers do, and the pixel keeps the
// low 8 bits of the divided sum. Included once per target (no include guard of its own); the
// scalar fallback has no such lanes and blends with the plain rule.

#include <hwy/cache_control.h>
#include <hwy/highway.h>

#include "simd/equalize_quads-inl.h"
#include "simd/lane_ops-inl.h"

#include <bit>
#include <cstddef>
#include <cstdint>

#ifndef KORV_OPS_INTEGER_EQUALIZE_BLEND_SHARED_
#define KORV_OPS_INTEGER_EQUALIZE_BLEND_SHARED_
namespace QZ_Korvcore_V3::equalize_detail {

// The widest cell the byte blend takes: its column weights are 16-bit numbers.
inline constexpr std::uint32_t kMaxByteBlendWidth = 32767;

// A bin's blend along a row: base + x * slope is xInv * left + x * right.
struct RowTerms {
    std::uint32_t base, slope;
};

}  // namespace QZ_Korvcore_V3::equalize_detail
#endif

#if defined(KORV_OPS_INTEGER_EQUALIZE_BYTE_BLEND_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_INTEGER_EQUALIZE_BYTE_BLEND_INL_H_
#undef KORV_OPS_INTEGER_EQUALIZE_BYTE_BLEND_INL_H_
#else
#define KORV_OPS_INTEGER_EQUALIZE_BYTE_BLEND_INL_H_
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::equalize_detail::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128

struct QuadTable {
    alignas(64) std::uint32_t entry[256];
};

// The four tables' bytes of a value interleaved into its word, 16 values at a time: a row of a
// wide cell folds them again for each row.
inline void FoldQuads(QuadTable& quads, const std::uint8_t* lu, const std::uint8_t* ru, const std::uint8_t* lb,
                      const std::uint8_t* rb) {
    const hn::Full128<std::uint8_t> d8;
    const hn::Full128<std::uint16_t> d16;
    const hn::Full128<std::uint32_t> d32;
    for (int v = 0; v < 256; v += 16) {
        const auto l = hn::LoadU(d8, lu + v), r = hn::LoadU(d8, ru + v);
        const auto bl = hn::LoadU(d8, lb + v), br = hn::LoadU(d8, rb + v);
        const auto upperLow = hn::BitCast(d16, hn::InterleaveLower(d8, l, r));
        const auto upperHigh = hn::BitCast(d16, hn::InterleaveUpper(d8, l, r));
        const auto lowerLow = hn::BitCast(d16, hn::InterleaveLower(d8, bl, br));
        const auto lowerHigh = hn::BitCast(d16, hn::InterleaveUpper(d8, bl, br));
        std::uint32_t* to = quads.entry + v;
        hn::Store(hn::BitCast(d32, hn::InterleaveLower(d16, upperLow, lowerLow)), d32, to);
        hn::Store(hn::BitCast(d32, hn::InterleaveUpper(d16, upperLow, lowerLow)), d32, to + 4);
        hn::Store(hn::BitCast(d32, hn::InterleaveLower(d16, upperHigh, lowerHigh)), d32, to + 8);
        hn::Store(hn::BitCast(d32, hn::InterleaveUpper(d16, upperHigh, lowerHigh)), d32, to + 12);
    }
}

// Division of 32-bit lanes by a power of two.
struct ShiftDivide {
    int shift;
    template <class V>
    HWY_INLINE V operator()(V v) const {
        return hn::ShiftRightSame(v, shift);
    }
};

// Division of unsigned 32-bit lanes by any area, in double: exact for every 32-bit sum, as a
// quotient below a whole number n lies at least 1 / area below it, beyond its rounding error
// of n * 2^-53 (n * area stays below 2^32). The sums convert through their signed values less
// 2^31 (exact), and the quotients, below 2^31 for an area of at least 3, truncate as signed
// numbers.
struct AreaDivide {
    double area;
    template <class V>
    HWY_INLINE V operator()(V v) const {
        const hn::DFromV<V> du;
        const hn::RebindToSigned<decltype(du)> di;
        const hn::Half<decltype(di)> dh;
        const hn::Rebind<double, decltype(dh)> dd;
        const auto shifted = hn::BitCast(di, hn::Xor(v, hn::Set(du, 0x80000000u)));
        const auto half = hn::Set(dd, 2147483648.0), divisor = hn::Set(dd, area);
        const auto low = hn::Div(hn::Add(hn::PromoteTo(dd, hn::LowerHalf(dh, shifted)), half), divisor);
        const auto high = hn::Div(hn::Add(hn::PromoteTo(dd, hn::UpperHalf(dh, shifted)), half), divisor);
        return hn::BitCast(du, hn::Combine(di, hn::DemoteTo(dh, high), hn::DemoteTo(dh, low)));
    }
};

// f(divide) with the lane division by a cell's area: a shift for a power of two (the usual
// region sizes), else the division in double; the same quotients either way.
template <class F>
void WithAreaDivide(std::uint32_t area, F&& f) {
    if (area != 0 && (area & (area - 1)) == 0) f(ShiftDivide{std::countr_zero(area)});
    else f(AreaDivide{static_cast<double>(area)});
}

// `rows` rows of a cell (rows `stride` bytes apart, the first at `cell`), subX pixels each (at
// most kMaxByteBlendWidth) in place; lu .. rb the folded tables of the cell's upper-left ..
// lower-right regions, firstY the first row's place in the cell and subY the cell's height (the
// row weights). The quads are folded once for all the rows. A step takes four vectors of
// quads, vector j holding in block b the quads of pixels 16 b + 4 j .. 16 b + 4 j + 3; each
// quad's (upper-left, upper-right) and (lower-left, lower-right) bytes are spread to 16-bit
// pairs by in-block shuffles for the multiply-adds with the pixel's (xInv, x), and the in-block
// packs at the end give the pixels in order.
template <class Divide>
void BlendByteRows(std::uint8_t* cell, std::size_t stride, std::uint32_t rows, const std::uint8_t* lu,
                   const std::uint8_t* ru, const std::uint8_t* lb, const std::uint8_t* rb, std::uint32_t subX,
                   std::uint32_t firstY, std::uint32_t subY, Divide divide) {
    QuadTable quads;
    FoldQuads(quads, lu, ru, lb, rb);
    const hn::ScalableTag<std::uint32_t> d32;
    const hn::RebindToSigned<decltype(d32)> di32;
    const hn::Repartition<std::int16_t, decltype(d32)> d16;
    const hn::Repartition<std::uint8_t, decltype(d32)> d8;
    const auto pixels = static_cast<std::uint32_t>(hn::Lanes(d8));  // a step's
    alignas(16) static constexpr std::uint8_t kUpper[16] = {0, 0x80, 1, 0x80, 4,  0x80, 5,  0x80,
                                                            8, 0x80, 9, 0x80, 12, 0x80, 13, 0x80};
    alignas(16) static constexpr std::uint8_t kLower[16] = {2,  0x80, 3,  0x80, 6,  0x80, 7,  0x80,
                                                            10, 0x80, 11, 0x80, 14, 0x80, 15, 0x80};
    const auto upperBytes = hn::LoadDup128(d8, kUpper), lowerBytes = hn::LoadDup128(d8, kLower);
    const auto low8 = hn::Set(d32, 0xFFu);
    // The column x of a lane holds the 16-bit pair (xInv, x) = (subX - x, x) as x * 2^16 + subX -
    // x; a step on, every pair moves by its width (lanes past the row compute what is not stored).
    const auto k = hn::Iota(d32, 0);
    const auto x0 = hn::Add(hn::ShiftLeft<4>(hn::ShiftRight<2>(k)), hn::And(k, hn::Set(d32, 3u)));
    const auto pair = [&](std::uint32_t j) HWY_ATTR {
        const auto x = hn::Add(x0, hn::Set(d32, 4 * j));
        return hn::Add(hn::ShiftLeft<16>(x), hn::Sub(hn::Set(d32, subX), x));
    };
    const auto first0 = pair(0), first1 = pair(1), first2 = pair(2), first3 = pair(3);
    const auto step = hn::Set(d32, pixels * 0xFFFFu);
    const auto none = hn::Zero(di32);
    for (std::uint32_t r = 0; r < rows; ++r, cell += stride) {
        const std::uint32_t y = firstY + r;
        const auto wy = hn::Set(d32, y), wyInv = hn::Set(d32, subY - y);
        auto w0 = first0, w1 = first1, w2 = first2, w3 = first3;
        const auto blend = [&](const std::uint8_t* p, decltype(w0)& w) HWY_ATTR {
            const auto q = hn::BitCast(d8, simd::HWY_NAMESPACE::EqualizeQuads(d32, quads.entry, p));
            const auto weights = hn::BitCast(d16, w);
            auto unused = none;
            const auto upper = hn::ReorderWidenMulAccumulate(
                di32, hn::BitCast(d16, hn::TableLookupBytesOr0(q, upperBytes)), weights, none, unused);
            const auto lower = hn::ReorderWidenMulAccumulate(
                di32, hn::BitCast(d16, hn::TableLookupBytesOr0(q, lowerBytes)), weights, none, unused);
            const auto sum = hn::Add(hn::Mul(wyInv, hn::BitCast(d32, upper)), hn::Mul(wy, hn::BitCast(d32, lower)));
            w = hn::Add(w, step);
            return hn::BitCast(di32, hn::And(divide(sum), low8));
        };
        const auto blendStep = [&](const std::uint8_t* p) HWY_ATTR {
            const auto q0 = blend(p, w0), q1 = blend(p + 4, w1), q2 = blend(p + 8, w2), q3 = blend(p + 12, w3);
            return simd::HWY_NAMESPACE::PackBlocksU8(d8, hn::ReorderDemote2To(d16, q0, q1),
                                                     hn::ReorderDemote2To(d16, q2, q3));
        };
        std::uint32_t x = 0;
        for (; x + pixels <= subX; x += pixels) {
            // The row of a large image comes from memory, which the hardware did not fetch ahead
            // of this loop: the line 1 KB on is asked for now.
            hwy::Prefetch(cell + x + 1024);
            hn::StoreU(blendStep(cell + x), d8, cell + x);
        }
        if (x < subX) {
            // The last pixels through a copy, the lanes past them zero.
            const std::uint32_t n = subX - x;
            alignas(64) std::uint8_t tail[HWY_MAX_BYTES] = {};
            for (std::uint32_t i = 0; i < n; ++i) tail[i] = cell[x + i];
            hn::Store(blendStep(tail), d8, tail);
            for (std::uint32_t i = 0; i < n; ++i) cell[x + i] = tail[i];
        }
    }
}

#endif

}  // namespace QZ_Korvcore_V3::equalize_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
