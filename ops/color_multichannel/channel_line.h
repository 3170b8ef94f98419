#pragma once
// A byte table that lies on a line in fixed point, and the channel bytes of 888 pixels mapped
// along it: entry t[v] of the range [first, last] is ((v - first) * slope + offset) >> kFraction
// for every v of the range. The line is fitted to the table's own entries, so it gives exactly
// the table's bytes; a table that no line near the given slope passes through has none. A
// multiply and an add per channel in 32-bit vector lanes cost less than any look-up of 256
// entries without a byte permute.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#include "core/base/native_vector.h"

namespace QZ_Korvcore_V3::channel_line {

inline constexpr int kFraction = 23;

struct Line {
    std::uint32_t first, slope, offset;
};

// The line through t[first] .. t[last] with a slope within two steps of `slope` (in table steps
// per value) times 2^kFraction, if there is one. Every sum it gives lies below 2^31.
inline std::optional<Line> Fit(const std::uint8_t table[256], int first, int last, double slope) {
    constexpr std::int64_t kUnit = std::int64_t{1} << kFraction;
    if (!(slope >= 0.0 && slope * static_cast<double>(kUnit) < 2147483648.0) || first < 0 || last > 255 ||
        first > last)
        return std::nullopt;
    const std::int64_t nearest = std::llround(slope * static_cast<double>(kUnit));
    for (const std::int64_t step : {0, 1, -1, 2, -2}) {
        const std::int64_t m = nearest + step;
        if (m < 0) continue;
        // Entry v needs t[v] * unit <= (v - first) m + offset < (t[v] + 1) * unit.
        std::int64_t lowest = 0, highest = std::numeric_limits<std::int64_t>::max();
        for (int v = first; v <= last; ++v) {
            const std::int64_t at = static_cast<std::int64_t>(v - first) * m;
            lowest = std::max(lowest, table[v] * kUnit - at);
            highest = std::min(highest, (table[v] + 1) * kUnit - 1 - at);
        }
        if (lowest <= highest)
            return Line{static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(m),
                        static_cast<std::uint32_t>(lowest)};
    }
    return std::nullopt;
}

// The three channel bytes of n 888 pixels (each in [line.first, last] of the fit) along the line,
// the fourth byte kept.
inline void MapChannels(const Line& line, std::uint8_t* p, std::int64_t n) {
    using Words = NativeVector<std::uint32_t>::type;
    constexpr std::int64_t kPixels = NativeVector<std::uint32_t>::kLanes;
    auto channel = [&line](auto byte) { return ((byte - line.first) * line.slope + line.offset) >> kFraction; };
    std::int64_t i = 0;
    for (; i + kPixels <= n; i += kPixels) {
        Words w;
        std::memcpy(&w, p + 4 * i, sizeof w);
        const Words mapped = channel(w & 0xFF) | channel((w >> 8) & 0xFF) << 8 | channel((w >> 16) & 0xFF) << 16;
        w = (w & 0xFF000000u) | mapped;
        std::memcpy(p + 4 * i, &w, sizeof w);
    }
    for (; i < n; ++i)
        for (int c = 0; c < 3; ++c) p[4 * i + c] = static_cast<std::uint8_t>(channel(std::uint32_t{p[4 * i + c]}));
}

}  // namespace QZ_Korvcore_V3::channel_line
