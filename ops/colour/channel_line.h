#pragma once
// A table of channel values that lies on a line in fixed point, and channels mapped along it:
// entry t[k] of a table of count entries is (k * slope + offset) >> fraction bits for every k,
// the sums below 2^32 (unsigned 32-bit lanes), with as many fraction bits as the channel leaves.
// The line is fitted to the table's own entries, so it gives exactly the table's values; a
// table that no line near the given slope passes through has none. A multiply and an add per
// value in 32-bit vector lanes cost less than a look-up in 256 entries where the processor has
// no byte or word permute. The mapping loops are compiled per target: channel_line-inl.h.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>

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

}  // namespace QZ_Korvcore_V3::channel_line
