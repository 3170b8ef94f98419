// Included once per target (no include guard of its own): a table of bytes looked up for every
// byte of a vector by in-block byte shuffles of 16 entries each. Not on the scalar fallback,
// which looks its bytes up one by one.
#if defined(KORV_OPS_ORDINAL_BYTE_BLOCKS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_ORDINAL_BYTE_BLOCKS_INL_H_
#undef KORV_OPS_ORDINAL_BYTE_BLOCKS_INL_H_
#else
#define KORV_OPS_ORDINAL_BYTE_BLOCKS_INL_H_
#endif

#include <hwy/highway.h>

#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::ordinal_detail::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128

// A table of 16 * kBlocks bytes. Block k is kept as its xor with block k - 1 (in every 128-bit
// block of a vector), and the index less 16 k (saturating at -128) stays non-negative exactly
// for the blocks up to the index's own: a shuffle by a negative index gives zero, so the xor of
// the shuffles is the entry. An index from 128 on (negative as a signed byte) gives zero.
template <int kBlocks>
struct ByteBlocks {
    static_assert(kBlocks >= 1 && kBlocks <= 8);
    using D = hn::ScalableTag<std::uint8_t>;
    using V = hn::Vec<D>;
    V delta[kBlocks];

    static ByteBlocks Load(const unsigned char* table) {
        const D d;
        ByteBlocks b;
        V previous = hn::Zero(d);
        for (int k = 0; k < kBlocks; ++k) {
            const V block = hn::LoadDup128(d, table + 16 * k);
            b.delta[k] = hn::Xor(block, previous);
            previous = block;
        }
        return b;
    }
    // Every index below 16 * kBlocks, or from 128 on.
    V operator[](V index) const {
        const hn::RebindToSigned<D> di;
        const auto sixteen = hn::Set(di, 16);
        V r = hn::TableLookupBytesOr0(delta[0], index);
#pragma GCC unroll 8
        for (int k = 1; k < kBlocks; ++k) {
            index = hn::BitCast(D(), hn::SaturatedSub(hn::BitCast(di, index), sixteen));
            r = hn::Xor(r, hn::TableLookupBytesOr0(delta[k], index));
        }
        return r;
    }
};

// A range of up to 256 entries from index 0: indices from 128 on are looked up in its second
// half by the index with its top bit flipped, which the first half's blocks take as negative.
template <int kLow, int kHigh>
struct RangeBlocks {
    ByteBlocks<kLow> low;
    ByteBlocks<kHigh ? kHigh : 1> high;

    static RangeBlocks Load(const unsigned char* range) {
        return {ByteBlocks<kLow>::Load(range), ByteBlocks<kHigh ? kHigh : 1>::Load(range + 128)};
    }
    // Every index below 16 * (kLow + kHigh).
    typename ByteBlocks<kLow>::V operator[](typename ByteBlocks<kLow>::V index) const {
        const auto r = low[index];
        if constexpr (kHigh == 0) return r;
        else return hn::Or(r, high[hn::Xor(index, hn::Set(typename ByteBlocks<kLow>::D(), 0x80))]);
    }
};

#endif

}  // namespace QZ_Korvcore_V3::ordinal_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
