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

// A vector of pixels at a time: the hash of each pixel in vector lanes, both slots of its pair
// read as one 64-bit word each (the key below, the result above; vector gathers of the keys and
// the results, or of the slots, measured slower); a vector where some pixel is in neither slot
// is left to the caller, which computes and remembers it. The hash is PairOf's, lane by lane,
// so both find the same slots.
[[KORV_LINE_ALIGNED_LOOPS]]
std::int64_t FindRemembered(const RememberedSlot<float>* slots, std::uint32_t* p, std::int64_t i, std::int64_t end) {
    using Slot = RememberedSlot<float>;
    static_assert(sizeof(Slot) == 8, "a slot is one 64-bit word: the key below, the result above");
    const hn::ScalableTag<std::uint32_t> d;
    constexpr std::size_t kMost = hn::MaxLanes(d);
    const auto lanes = static_cast<std::int64_t>(hn::Lanes(d));
    const auto* words = reinterpret_cast<const std::uint64_t*>(slots);
    const auto mix = hn::Set(d, Slot::kMix);
    HWY_ALIGN std::uint32_t at[kMost], keys[kMost], results[kMost];
    // The slots at slot indices `at`: their keys and their results.
    const auto read = [&](std::uint32_t offset) {
        for (std::int64_t k = 0; k < lanes; ++k) {
            const std::uint64_t word = words[at[k] + offset];
            keys[k] = static_cast<std::uint32_t>(word);
            results[k] = static_cast<std::uint32_t>(word >> 32);
        }
    };
    for (; end - i >= lanes; i += lanes) {
        const auto v = hn::LoadU(d, p + i);
        // The index of each pair's first slot, in slots: twice the pair's.
        hn::Store(hn::ShiftLeft<1>(hn::ShiftRight<Slot::kShift>(hn::Mul(v, mix))), d, at);
        read(0);
        const auto inFirst = hn::Eq(hn::Load(d, keys), v);
        auto r = hn::Load(d, results);
        if (!hn::AllTrue(d, inFirst)) {
            // The second slots, for the pixels not in their first.
            read(1);
            if (!hn::AllTrue(d, hn::Or(inFirst, hn::Eq(hn::Load(d, keys), v)))) return i;
            r = hn::IfThenElse(inFirst, r, hn::Load(d, results));
        }
        hn::StoreU(r, d, p + i);
    }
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
