#include "ops/colour/channel_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "simd/cast_kernel.h"

using namespace QZ_Korvcore_V3;

namespace {

struct Span {
    int low, high;
};

// The stretch tables of `count` values onto many spans, as the colour stretch makes them: a line,
// where one is found, gives every entry exactly with its sums below 2^32 (no 32-bit lane wraps),
// and all but a few tables have one.
template <class T>
void CheckSpans(const std::vector<Span>& spans) {
    for (const Span& s : spans) {
        int found = 0, tried = 0;
        for (int count = 2; count <= 256; count += 3) {
            const double step = (double(s.high) - double(s.low)) / double(count - 1);
            std::vector<T> table(static_cast<std::size_t>(count));
            for (int k = 0; k < count; ++k) table[k] = static_cast<T>(TruncLane<std::int32_t>(double(k) * step + 0.5 + double(s.low)));
            ++tried;
            const auto line = channel_line::Fit(table.data(), count, step);
            if (!line) continue;
            ++found;
            for (int k = 0; k < count; ++k) {
                const std::uint64_t sum = std::uint64_t{static_cast<std::uint32_t>(k)} * line->slope + line->offset;
                ASSERT_LT(sum, std::uint64_t{1} << 32) << s.low << ".." << s.high << " of " << count;
                ASSERT_EQ(channel_line::OnLine<T>(*line, static_cast<std::uint32_t>(k)), table[k])
                    << s.low << ".." << s.high << " of " << count << " at " << k;
            }
        }
        EXPECT_GT(found, tried * 9 / 10) << s.low << ".." << s.high;
    }
}

}  // namespace

TEST(ChannelLine, FoundLinesGiveEveryEntry) {
    CheckSpans<std::uint8_t>({{0, 255}, {20, 219}, {0, 219}, {10, 245}, {40, 41}, {255, 255}, {0, 1}, {3, 200}});
    CheckSpans<std::uint16_t>({{0, 65535}, {0, 255}, {20, 219}, {1000, 33000}, {7, 8}, {65535, 65535}, {0, 32767}});
}

// Tables no line near the slope passes through, and slopes no 32-bit lane holds.
TEST(ChannelLine, NoLineWhereNoneFits) {
    const std::uint8_t falling[] = {9, 3};
    EXPECT_FALSE(channel_line::Fit(falling, 2, 0.0));
    // 0, 1, 2 fit slope 1; 0, 2, 2 fit no line near it, and a wrap past the top none at all.
    const std::uint8_t bent[] = {0, 2, 2}, straight[] = {0, 1, 2};
    const std::uint16_t wrapped[] = {65534, 65535, 0};
    EXPECT_FALSE(channel_line::Fit(bent, 3, 1.0));
    EXPECT_FALSE(channel_line::Fit(wrapped, 3, 1.0));
    ASSERT_TRUE(channel_line::Fit(straight, 3, 1.0));
    for (const double slope : {-0.5, 256.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(channel_line::Fit(straight, 3, slope)) << slope;
}
