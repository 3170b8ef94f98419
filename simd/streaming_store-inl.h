// Included once per target (no include guard of its own), inside a source's per-target region:
// WriteStreaming of simd/streaming_store.h in the form of the target. Call it qualified,
// HWY_NAMESPACE::WriteStreaming from QZ_Korvcore_V3::HWY_NAMESPACE (QZ_Korvcore_V3::HWY_NAMESPACE::
// from another namespace): unqualified, argument-dependent lookup also finds the plain one. On
// the targets with 512-bit vectors each block is made in a buffer that stays in the first-level
// cache and then stored past the caches; on the others the blocks are made in place, which
// measured as fast there.

#include <hwy/cache_control.h>
#include <hwy/highway.h>

#include <cstdint>
#include <utility>

#include "simd/streaming_store.h"

#if defined(KORV_SIMD_STREAMING_STORE_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_SIMD_STREAMING_STORE_INL_H_
#undef KORV_SIMD_STREAMING_STORE_INL_H_
#else
#define KORV_SIMD_STREAMING_STORE_INL_H_
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

// fill(out, begin, count) writes the elements [begin, begin + count) of the result to
// out[0 .. count); WriteStreaming places them at to[begin ..].
template <class D, class Fill>
HWY_INLINE void WriteStreaming(D* to, std::int64_t n, Fill&& fill) {
#if HWY_TARGET <= HWY_AVX3
    namespace hn = hwy::HWY_NAMESPACE;
    // A block is a whole number of 64-byte lines and of elements (about 4 KB).
    constexpr std::int64_t kSize = static_cast<std::int64_t>(sizeof(D));
    constexpr std::int64_t kBlock = 64 * (kSize <= 64 ? 64 / kSize : 1);
    constexpr std::int64_t kBlockBytes = kBlock * kSize;
    // The elements before the first 64-byte boundary are written in place; a destination whose
    // elements never meet one is written in place whole.
    const auto address = reinterpret_cast<std::uintptr_t>(to);
    std::int64_t i = 0;
    while (i < 64 && (address + static_cast<std::uintptr_t>(i * kSize)) % 64 != 0) ++i;
    if (i == 64 || i >= n) return fill(to, std::int64_t{0}, n);
    if (i > 0) fill(to, std::int64_t{0}, i);
    alignas(64) D block[kBlock];
    const hn::Full512<std::uint8_t> d8;
    for (; i + kBlock <= n; i += kBlock) {
        fill(block, i, kBlock);
        auto* out = reinterpret_cast<std::uint8_t*>(to + i);
        const auto* in = reinterpret_cast<const std::uint8_t*>(block);
        for (std::int64_t k = 0; k < kBlockBytes; k += 64) hn::Stream(hn::Load(d8, in + k), d8, out + k);
    }
    // Other threads may read the result once the loop ends: the streamed stores are made
    // visible first.
    hwy::FlushStream();
    if (i < n) fill(to + i, i, n - i);
#else
    std::forward<Fill>(fill)(to, std::int64_t{0}, n);
#endif
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
