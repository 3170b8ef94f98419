#pragma once
// A table of channel values that lies on a line in fixed point, and channels mapped along it:
// entry t[k] of a table of count entries is (k * slope + offset) >> fraction bits for every k,
// the sums below 2^32 (unsigned 32-bit lanes), with as many fraction bits as the channel leaves.
// The line is fitted to the table's own entries, so it gives exactly the table's values; a
// table that no line near the given slope passes through has none. A multiply and an add per
// value in 32-bit vector lanes cost less than a look-up in 256 entries where the processor has
// no byte or word permute.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>

#include "simd/native_vector.h"

namespace QZ_Korvcore_V3::channel_line {

// T: the table's unsigned channel type (8 or 16 bits).
template <class T>
inline constexpr int kFraction = 32 - 8 * static_cast<int>(sizeof(T));

struct Line {
    std::uint32_t slope, offset;
};

// The line through t[0] .. t[count - 1] with a slope within two steps of `slope` (in table steps
// per entry) times 2^kFraction, if there is one.
template <class T>
std::optional<Line> Fit(const T* t, std::int64_t count, double slope) {
    static_assert(std::is_unsigned_v<T> && sizeof(T) <= 2);
    constexpr std::int64_t kUnit = std::int64_t{1} << kFraction<T>;
    constexpr double kSlopes = 4294967296.0;  // 2^32
    if (!(slope >= 0.0 && slope * static_cast<double>(kUnit) < kSlopes) || count < 1 || count > 65536)
        return std::nullopt;
    const std::int64_t nearest = std::llround(slope * static_cast<double>(kUnit));
    for (const std::int64_t step : {0, 1, -1, 2, -2}) {
        const std::int64_t m = nearest + step;
        if (m < 0 || m >= std::int64_t{1} << 32) continue;
        // Entry k needs t[k] * unit <= k m + offset < (t[k] + 1) * unit.
        std::int64_t lowest = 0, highest = std::numeric_limits<std::int64_t>::max();
        for (std::int64_t k = 0; k < count; ++k) {
            lowest = std::max(lowest, t[k] * kUnit - k * m);
            highest = std::min(highest, (t[k] + 1) * kUnit - 1 - k * m);
        }
        if (lowest <= highest) return Line{static_cast<std::uint32_t>(m), static_cast<std::uint32_t>(lowest)};
    }
    return std::nullopt;
}

// The value along the line of entry k (in one lane or in all lanes of a vector).
template <class T, class K>
[[gnu::always_inline]] inline K OnLine(const Line& line, K k) {
    return (k * line.slope + line.offset) >> kFraction<T>;
}

// The three channel bytes of n 888 pixels along the line of the table from `first` (every byte
// at least first and within the table), the fourth byte kept.
inline void MapChannelBytes(const Line& line, std::uint8_t first, std::uint8_t* p, std::int64_t n) {
    using Words = NativeVector<std::uint32_t>::type;
    constexpr std::int64_t kPixels = NativeVector<std::uint32_t>::kLanes;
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
inline void MapWords(const Line& line, std::uint16_t first, std::uint16_t* p, std::int64_t n) {
    using Words = NativeVector<std::uint32_t>::type;
    constexpr std::int64_t kValues = 2 * NativeVector<std::uint32_t>::kLanes;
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

}  // namespace QZ_Korvcore_V3::channel_line
