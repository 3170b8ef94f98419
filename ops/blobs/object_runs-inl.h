// Included once per target (no include guard of its own) by the sources whose scans read the
// 64-pixel masks of the object runs: the masks made inline where the scan reads them, and
// ForEachValueRun with its run callback inlined. ops/blobs/object_runs.h has the rest.
#if defined(KORV_OPS_BLOBS_OBJECT_RUNS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_BLOBS_OBJECT_RUNS_INL_H_
#undef KORV_OPS_BLOBS_OBJECT_RUNS_INL_H_
#else
#define KORV_OPS_BLOBS_OBJECT_RUNS_INL_H_
#endif

#include <hwy/highway.h>

#include <cstdint>
#include <type_traits>

#include "ops/blobs/object_runs.h"
#include "simd/lane_ops-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::object_runs_detail::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR
// The 64-bit mask of 64 pixels of same(d, k) set for the vector at pixel k: whole vectors of
// the lanes of T's size.
template <class T, class Same>
HWY_INLINE std::uint64_t SameMask64(Same same) {
    using U = std::make_unsigned_t<T>;
    const hn::CappedTag<U, 64> d;
    constexpr int kLanes = static_cast<int>(hn::MaxLanes(d));
    std::uint64_t bits = 0;
#pragma GCC unroll 16
    for (int k = 0; k < 64; k += kLanes) bits |= simd::HWY_NAMESPACE::MaskBits(d, same(d, k)) << k;
    return bits;
}
#endif

// Bit k set when p[k] is not 0, for k < 64; reads p[0] ... p[63].
template <class T>
HWY_INLINE std::uint64_t NonZeroMask64At(const T* p) {
    using U = std::make_unsigned_t<T>;
    const auto* u = reinterpret_cast<const U*>(p);
#if HWY_TARGET == HWY_SCALAR
    std::uint64_t m = 0;
    for (int k = 0; k < 64; ++k) m |= std::uint64_t{u[k] != 0} << k;
    return m;
#else
    return ~SameMask64<T>([u](auto d, int k) { return hn::Eq(hn::LoadU(d, u + k), hn::Zero(d)); });
#endif
}

// Bit k set when p[k] differs from p[k + 1], for k < 64; reads p[0] ... p[64].
template <class T>
HWY_INLINE std::uint64_t ChangeMask64At(const T* p) {
    using U = std::make_unsigned_t<T>;
    const auto* u = reinterpret_cast<const U*>(p);
#if HWY_TARGET == HWY_SCALAR
    std::uint64_t m = 0;
    for (int k = 0; k < 64; ++k) m |= std::uint64_t{u[k] != u[k + 1]} << k;
    return m;
#else
    return ~SameMask64<T>([u](auto d, int k) { return hn::Eq(hn::LoadU(d, u + k), hn::LoadU(d, u + k + 1)); });
#endif
}

// QZ_Korvcore_V3::ForEachValueRun with each block's masks made where they are read: a labelled
// row of blobs is mostly a few runs per block, and a table of masks written and read back, or a
// call per block, costs as much as them.
template <class T, class F>
HWY_INLINE void ForEachValueRun(const T* row, std::int32_t width, F&& f) {
    ValueRunBlocks blocks;
    std::int32_t x = 0;
    for (; x + 64 < width; x += 64) blocks.Add(row + x, x, ChangeMask64At(row + x), NonZeroMask64At(row + x), f);
    ValueRunTail<T> tail(row, x, width);
    blocks.Add(tail.p, x, ChangeMask64At(tail.p), NonZeroMask64At(tail.p), f);
}

}  // namespace QZ_Korvcore_V3::object_runs_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
