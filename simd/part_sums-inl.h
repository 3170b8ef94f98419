// Included once per target (no include guard of its own): sums of doubles in a fixed number of
// partial sums, so every target adds in the same order and gives the same bits.

#include <hwy/highway.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#if defined(KORV_SIMD_PART_SUMS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_SIMD_PART_SUMS_INL_H_
#undef KORV_SIMD_PART_SUMS_INL_H_
#else
#define KORV_SIMD_PART_SUMS_INL_H_
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::simd::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// v as doubles (the lanes of d): floats widened, doubles as they are.
template <class D, class V>
HWY_INLINE hn::Vec<D> AsDoubles(D d, V v) {
    if constexpr (std::is_same_v<hn::TFromV<V>, double>) return v;
    else return hn::PromoteTo(d, v);
}

// The tag of the double vectors SumsInParts hands to its terms.
template <int kParts>
using PartTag = hn::CappedTag<double, kParts>;

// kSums sums over the elements [0, n), each in kParts partial sums: part k takes the terms of
// elements k, k + kParts, ... of the whole runs of kParts elements, part 0 then the terms of the
// elements after them in order, and a sum is +0 + part 0 + part 1 + ... + part kParts - 1. (The
// order of a vector reduction over kParts lanes, written out so no target's width changes it.)
// run(d, i, terms) sets terms[s] to the vector of sum s's terms of the elements
// [i, i + hn::Lanes(d)); one(i, terms) sets terms[s] to sum s's term of element i.
template <int kParts, int kSums, class Run, class One>
HWY_INLINE std::array<double, kSums> SumsInParts(std::int64_t n, Run run, One one) {
    const PartTag<kParts> d;
    using V = hn::Vec<PartTag<kParts>>;
    constexpr std::size_t kLanes = hn::MaxLanes(PartTag<kParts>());
    constexpr int kVectors = kParts / static_cast<int>(kLanes);
    static_assert(kVectors * kLanes == kParts);
    V parts[kSums][kVectors];
    for (int s = 0; s < kSums; ++s)
        for (int v = 0; v < kVectors; ++v) parts[s][v] = hn::Zero(d);
    std::int64_t i = 0;
    for (; i + kParts <= n; i += kParts) {
#pragma GCC unroll 16
        for (int v = 0; v < kVectors; ++v) {
            std::array<V, kSums> terms;
            run(d, i + v * static_cast<std::int64_t>(kLanes), terms);
            for (int s = 0; s < kSums; ++s) parts[s][v] = hn::Add(parts[s][v], terms[s]);
        }
    }
    HWY_ALIGN double lanes[kSums][kParts];
    for (int s = 0; s < kSums; ++s)
        for (int v = 0; v < kVectors; ++v) hn::Store(parts[s][v], d, lanes[s] + v * kLanes);
    for (; i < n; ++i) {
        std::array<double, kSums> terms;
        one(i, terms);
        for (int s = 0; s < kSums; ++s) lanes[s][0] += terms[s];
    }
    std::array<double, kSums> sums;
    for (int s = 0; s < kSums; ++s) {
        double sum = 0.0;
        for (int k = 0; k < kParts; ++k) sum += lanes[s][k];
        sums[s] = sum;
    }
    return sums;
}

}  // namespace QZ_Korvcore_V3::simd::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
