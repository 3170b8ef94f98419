#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/ordinal/remembered_lookup.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <cstdint>

#include "ops/ordinal/remembered_slots.h"
#include "simd/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::ordinal_detail::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR
// The slots' words at the slot indices in the lower (kHigh false) or the upper 32 bits of each
// 64-bit lane of `at`, lane by lane into the registers: the indices taken from the registers,
// the words loaded straight into their lanes. (Through memory, the indices stored and the words
// written lane by lane and loaded as a vector, every step waited for its stores.)
template <bool kHigh, class D64>
HWY_INLINE hn::Vec<D64> WordsAt(D64 d64, hn::Vec<D64> at, const std::uint64_t* words) {
    if constexpr (hn::MaxLanes(d64) <= 2) {
        const auto word = [words](std::uint64_t a) { return words[kHigh ? a >> 32 : a & 0xFFFFFFFFu]; };
        auto w = hn::Set(d64, word(hn::GetLane(at)));
        if constexpr (hn::MaxLanes(d64) == 2) w = hn::InsertLane(w, 1, word(hn::ExtractLane(at, 1)));
        return w;
    } else {
        const hn::Half<D64> dh;
        return hn::Combine(d64, WordsAt<kHigh>(dh, hn::UpperHalf(dh, at), words),
                           WordsAt<kHigh>(dh, hn::LowerHalf(dh, at), words));
    }
}
#endif

// A vector of pixels at a time: the hash of each pixel in vector lanes, both slots of its pair
// read as one 64-bit word each (the key below, the result above; vector gathers of the keys and
// the results, or of the slots, measured slower); a vector where some pixel is in neither slot
// is left to the caller, which computes and remembers it. The hash is PairOf's, lane by lane,
// so both find the same slots.
[[KORV_LINE_ALIGNED_LOOPS]]
std::int64_t FindRemembered(const RememberedSlot<float>* slots, std::uint32_t* p, std::int64_t i, std::int64_t end) {
    using Slot = RememberedSlot<float>;
    static_assert(sizeof(Slot) == 8, "a slot is one 64-bit word: the key below, the result above");
    const auto* words = reinterpret_cast<const std::uint64_t*>(slots);
#if HWY_TARGET == HWY_SCALAR
    // One lane: the pixel's pair, the result from the slot that holds it.
    for (; i < end; ++i) {
        const std::uint32_t v = p[i];
        const std::uint64_t* pair = words + 2 * Slot::PairOf(v);
        const bool inFirst = static_cast<std::uint32_t>(pair[0]) == v;
        if (!inFirst && static_cast<std::uint32_t>(pair[1]) != v) return i;
        p[i] = static_cast<std::uint32_t>((inFirst ? pair[0] : pair[1]) >> 32);
    }
#else
    const hn::ScalableTag<std::uint32_t> d;
    const hn::Repartition<std::uint64_t, decltype(d)> d64;
    const auto lanes = static_cast<std::int64_t>(hn::Lanes(d));
    const auto mix = hn::Set(d, Slot::kMix);
    for (; end - i >= lanes; i += lanes) {
        const auto v = hn::LoadU(d, p + i);
        // The index of each pair's first slot, in slots: twice the pair's; two pixels' to a
        // 64-bit lane, the even pixel's below.
        const auto at = hn::BitCast(d64, hn::ShiftLeft<1>(hn::ShiftRight<Slot::kShift>(hn::Mul(v, mix))));
        // The keys and the results of the slots `offset` after the pairs' first, in pixel order:
        // the words of the even pixels hold theirs in the even 32-bit lanes (key) and shifted
        // down (result), those of the odd pixels shifted up (key) and in the odd lanes (result).
        const auto read = [&](std::uint32_t offset, auto& keys, auto& results) {
            const auto even = WordsAt<false>(d64, at, words + offset);
            const auto odd = WordsAt<true>(d64, at, words + offset);
            keys = hn::OddEven(hn::BitCast(d, hn::ShiftLeft<32>(odd)), hn::BitCast(d, even));
            results = hn::OddEven(hn::BitCast(d, odd), hn::BitCast(d, hn::ShiftRight<32>(even)));
        };
        hn::Vec<decltype(d)> keys, r;
        read(0, keys, r);
        const auto inFirst = hn::Eq(keys, v);
        if (!hn::AllTrue(d, inFirst)) {
            // The second slots, for the pixels not in their first.
            hn::Vec<decltype(d)> keys2, r2;
            read(1, keys2, r2);
            if (!hn::AllTrue(d, hn::Or(inFirst, hn::Eq(keys2, v)))) return i;
            r = hn::IfThenElse(inFirst, r, r2);
        }
        hn::StoreU(r, d, p + i);
    }
#endif
    return i;
}

}  // namespace QZ_Korvcore_V3::ordinal_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3::ordinal_detail {

std::int64_t FindRemembered(const RememberedSlot<float>* slots, std::uint32_t* p, std::int64_t i, std::int64_t end) {
    return KORV_DISPATCH(FindRemembered)(slots, p, i, end);
}

std::int64_t FindRemembered(const RememberedSlot<int>* slots, std::uint32_t* p, std::int64_t i, std::int64_t end) {
    // The same layout as a float slot's: a 32-bit key and a 32-bit result.
    return FindRemembered(reinterpret_cast<const RememberedSlot<float>*>(slots), p, i, end);
}

}  // namespace QZ_Korvcore_V3::ordinal_detail
#endif
