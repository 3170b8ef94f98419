// Included once per target (no include guard of its own), inside a source's per-target region:
// channels mapped along the line of a table (channel_line.h) in the target's 32-bit lanes.

#include <hwy/highway.h>

#include <cstdint>
#include <cstring>

#include "ops/colour/channel_line.h"
#include "simd/lanes-inl.h"

#if defined(KORV_OPS_COLOUR_CHANNEL_LINE_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_COLOUR_CHANNEL_LINE_INL_H_
#undef KORV_OPS_COLOUR_CHANNEL_LINE_INL_H_
#else
#define KORV_OPS_COLOUR_CHANNEL_LINE_INL_H_
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::channel_line::HWY_NAMESPACE {

// The three channel bytes of n 888 pixels along the line of the table from `first` (every byte
// at least first and within the table), the fourth byte kept.
HWY_INLINE void MapChannelBytes(const Line& line, std::uint8_t first, std::uint8_t* p, std::int64_t n) {
    using Words = simd::HWY_NAMESPACE::NativeVector<std::uint32_t>::type;
    constexpr auto kPixels = static_cast<std::int64_t>(simd::HWY_NAMESPACE::NativeVector<std::uint32_t>::kLanes);
    auto channel = [&line, first](Words byte) { return OnLine<std::uint8_t>(line, byte - first); };
    std::int64_t i = 0;
    for (; i + kPixels <= n; i += kPixels) {
        Words w;
        std::memcpy(&w, p + 4 * i, sizeof w);
        const Words mapped = channel(w & 0xFF) | channel((w >> 8) & 0xFF) << 8 | channel((w >> 16) & 0xFF) << 16;
        w = (w & 0xFF000000u) | mapped;
        std::memcpy(p + 4 * i, &w, sizeof w);
    }
    for (; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            p[4 * i + c] = static_cast<std::uint8_t>(OnLine<std::uint8_t>(line, std::uint32_t{p[4 * i + c]} - first));
}

// The n 16-bit values of p along the line of the table from `first` (every value v with
// v - first, wrapped to 16 bits, within the table).
HWY_INLINE void MapWords(const Line& line, std::uint16_t first, std::uint16_t* p, std::int64_t n) {
    using Words = simd::HWY_NAMESPACE::NativeVector<std::uint32_t>::type;
    constexpr auto kValues = static_cast<std::int64_t>(2 * simd::HWY_NAMESPACE::NativeVector<std::uint32_t>::kLanes);
    auto value = [&line, first](Words word) { return OnLine<std::uint16_t>(line, (word - first) & 0xFFFF); };
    std::int64_t i = 0;
    for (; i + kValues <= n; i += kValues) {
        Words w;
        std::memcpy(&w, p + i, sizeof w);
        w = value(w) | value(w >> 16) << 16;
        std::memcpy(p + i, &w, sizeof w);
    }
    for (; i < n; ++i) {
        const auto k = static_cast<std::uint16_t>(p[i] - first);
        p[i] = static_cast<std::uint16_t>(OnLine<std::uint16_t>(line, std::uint32_t{k}));
    }
}

}  // namespace QZ_Korvcore_V3::channel_line::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
