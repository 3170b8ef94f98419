// Whole images set to one value with vectors of 16 or 32 bytes: the pixel repeated over a period
// of whole vectors is kept in registers and stored in aligned vectors, the bytes before the first
// vector boundary and after the last whole period copied from it. A fill too large for the
// caches stores past them (non-temporal stores), so its lines are not read from memory first.
// With 32-byte vectors (AVX2) the 6- and 16-byte pixels, which have no string store, are slower
// as copies of a block of whole pixels, and slower still past the caches as one copy call per
// 64-byte line; from registers they fill at memset's speed, and the pixels whose size divides 8
// no slower than by the string store. Targets with 64-byte vectors fill by FillInCache and
// FillPixels, the scalar fallback by FillPixels.
// Included once per target (no include guard of its own).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <type_traits>

#include <hwy/cache_control.h>
#include <hwy/highway.h>

#include "ops/borders_draw/pixel_fill-inl.h"

#if defined(KORV_OPS_BORDERS_DRAW_REGISTER_FILL_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_BORDERS_DRAW_REGISTER_FILL_INL_H_
#undef KORV_OPS_BORDERS_DRAW_REGISTER_FILL_INL_H_
#else
#define KORV_OPS_BORDERS_DRAW_REGISTER_FILL_INL_H_
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::fill_detail::HWY_NAMESPACE {

// The target fills whole images from registers.
inline constexpr bool kRegisterFill = !kLineVectors && HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128;

// The bytes of one of the vectors it fills with.
inline constexpr std::int64_t kFillVectorBytes = static_cast<std::int64_t>(hn::MaxLanes(ByteTag()));

// The `periods` whole periods of kVectors vectors from the aligned `at` on, stored plainly or
// past the caches.
template <bool kStream, std::int64_t kVectors>
HWY_INLINE void StorePeriods(std::uint8_t* at, std::int64_t periods, const hn::Vec<ByteTag> (&period)[kVectors]) {
    const ByteTag d;
#pragma GCC unroll 4
    for (std::int64_t k = 0; k < periods; ++k, at += kVectors * kFillVectorBytes) {
        for (std::int64_t j = 0; j < kVectors; ++j) {
            if constexpr (kStream) hn::Stream(period[j], d, at + j * kFillVectorBytes);
            else hn::Store(period[j], d, at + j * kFillVectorBytes);
        }
    }
}

// p[0, n) = value, p on a pixel boundary; `pastCaches`: the fill is too large for the caches.
template <class T>
void FillFromRegisters(T* p, std::int64_t n, const T value, bool pastCaches) {
    static_assert(std::is_trivially_copyable_v<T>);
    if constexpr (!kRegisterFill) {
        FillPixels(p, n, value, pastCaches);
    } else {
        const ByteTag d;
        // The period: whole pixels and whole vectors (a vector, or three for 6-byte pixels).
        constexpr auto kPeriodBytes = static_cast<std::int64_t>(std::lcm(sizeof(T), static_cast<std::size_t>(kFillVectorBytes)));
        constexpr std::int64_t kVectors = kPeriodBytes / kFillVectorBytes;
        constexpr auto kSize = static_cast<std::int64_t>(sizeof(T));
        auto* bytes = reinterpret_cast<std::uint8_t*>(p);
        const std::int64_t count = n * kSize;
        // The pixels as they fall from the first vector boundary on, and the bytes before it.
        const auto offset = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(p) % kFillVectorBytes);
        const std::int64_t head = (kFillVectorBytes - offset) % kFillVectorBytes;
        unsigned char pixel[sizeof(T)];
        std::memcpy(pixel, &value, sizeof(T));
        alignas(64) std::uint8_t pattern[kPeriodBytes];
        for (std::int64_t k = 0; k < kPeriodBytes; ++k) pattern[k] = pixel[(head + k) % kSize];
        if (count < head + kPeriodBytes) {
            for (std::int64_t i = 0; i < n; ++i) std::memcpy(bytes + i * kSize, &value, sizeof(T));
            return;
        }
        for (std::int64_t i = 0; i < head; i += kSize)
            std::memcpy(bytes + i, &value, static_cast<std::size_t>(std::min(kSize, head - i)));
        hn::Vec<ByteTag> period[kVectors];
        for (std::int64_t j = 0; j < kVectors; ++j) period[j] = hn::Load(d, pattern + j * kFillVectorBytes);
        std::uint8_t* at = bytes + head;
        const std::int64_t periods = (count - head) / kPeriodBytes;
        if (pastCaches) {
            StorePeriods<true>(at, periods, period);
            // Other threads may read the pixels once the loop ends: the streamed stores are made
            // visible first.
            hwy::FlushStream();
        } else {
            StorePeriods<false>(at, periods, period);
        }
        at += periods * kPeriodBytes;
        std::memcpy(at, pattern, static_cast<std::size_t>(bytes + count - at));
    }
}

}  // namespace QZ_Korvcore_V3::fill_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
