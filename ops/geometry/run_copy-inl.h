// Copies of the runs a cyclic shift is made of: two per row. The runs of a result too large for
// the caches are stored past them (non-temporal stores), from the run's first 64-byte boundary
// to its last, so the destination's lines are not read from memory first. Smaller results are
// likely read again from the cache: with 64-byte vectors their runs are copied inline, the last
// part under a mask, not by a memcpy call per run nor with a last vector overlapping the one
// before (as memcpy ends a run).
// Included once per target (no include guard of its own).

#include <cstdint>
#include <cstring>

#include <hwy/highway.h>

#include "simd/geometry_stream_fence.h"

#if defined(KORV_OPS_GEOMETRY_RUN_COPY_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_GEOMETRY_RUN_COPY_INL_H_
#undef KORV_OPS_GEOMETRY_RUN_COPY_INL_H_
#else
#define KORV_OPS_GEOMETRY_RUN_COPY_INL_H_
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::run_copy::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The scalar fallback has no vector stores past the caches.
inline constexpr bool kStreams = HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128;

// One 64-byte line stored past the caches; `to` is on a line boundary.
HWY_INLINE void StreamLine(char* to, const char* from) {
    const hn::ScalableTag<std::uint8_t> d;
    auto* out = reinterpret_cast<std::uint8_t*>(to);
    const auto* in = reinterpret_cast<const std::uint8_t*>(from);
    const auto n = static_cast<std::int64_t>(hn::Lanes(d));
    for (std::int64_t k = 0; k < 64; k += n) hn::Stream(hn::LoadU(d, in + k), d, out + k);
}

// to[0, bytes) = from[0, bytes); the two do not overlap. A streamed copy leaves its stores
// unordered with later ones: the caller ends with Fence() before anything else reads them.
template <bool kStream>
HWY_INLINE void CopyRun(void* toBytes, const void* fromBytes, std::int64_t bytes) {
    auto* to = static_cast<char*>(toBytes);
    const auto* from = static_cast<const char*>(fromBytes);
    if constexpr (kStream && kStreams) {
        // The bytes before the first 64-byte boundary, the whole lines from there on, the rest;
        // a streamed line is never also written by a plain store.
        std::int64_t o = static_cast<std::int64_t>((64 - reinterpret_cast<std::uintptr_t>(to) % 64) % 64);
        if (o >= bytes) return (void)std::memcpy(to, from, static_cast<std::size_t>(bytes));
        std::memcpy(to, from, static_cast<std::size_t>(o));
        for (; o + 64 <= bytes; o += 64) StreamLine(to + o, from + o);
        std::memcpy(to + o, from + o, static_cast<std::size_t>(bytes - o));
        return;
    }
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
    const hn::ScalableTag<std::uint8_t> d;
    auto* out = reinterpret_cast<std::uint8_t*>(to);
    const auto* in = reinterpret_cast<const std::uint8_t*>(from);
    std::int64_t o = 0;
    for (; o + 64 <= bytes; o += 64) hn::StoreU(hn::LoadU(d, in + o), d, out + o);
    if (o < bytes) {
        const auto lanes = hn::FirstN(d, static_cast<std::size_t>(bytes - o));
        hn::BlendedStore(hn::MaskedLoad(lanes, d, in + o), lanes, d, out + o);
    }
#else
    std::memcpy(to, from, static_cast<std::size_t>(bytes));
#endif
}

// Makes streamed stores visible to other threads.
HWY_INLINE void Fence() {
    if constexpr (kStreams) simd::StreamFence();
}

}  // namespace QZ_Korvcore_V3::run_copy::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
