#include "ops/color_multichannel/channel_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "core/base/cast_kernel.h"

using namespace QZ_Korvcore_V3;

namespace {

// The entry of v on the line, as the vector lanes compute it.
std::uint32_t OnLine(const channel_line::Line& line, int v) {
    return ((static_cast<std::uint32_t>(v) - line.first) * line.slope + line.offset) >> channel_line::kFraction;
}

}  // namespace

// The stretch tables of many ranges onto many spans: a line, where one is found, gives every
// entry of the range exactly, its sums below 2^31 (no 32-bit lane overflows); a span within the
// byte's range has a line for all but a few ranges.
TEST(ChannelLine, FoundLinesGiveEveryEntry) {
    struct Span {
        int low, high;
    };
    const Span spans[] = {{0, 255}, {20, 219}, {0, 219}, {10, 245}, {40, 41}, {255, 255}, {0, 1}, {3, 200}};
    for (const Span& s : spans) {
        int found = 0, tried = 0;
        for (int first = 0; first < 255; first += 5)
            for (int last = first + 1; last <= 255; last += 3) {
                const double step = (double(s.high) - double(s.low)) / (double(last) - double(first));
                std::uint8_t table[256] = {};
                for (int v = first; v <= last; ++v)
                    table[v] = TruncLane<std::uint8_t>(double(v - first) * step + 0.5 + double(s.low));
                ++tried;
                const auto line = channel_line::Fit(table, first, last, step);
                if (!line) continue;
                ++found;
                for (int v = first; v <= last; ++v) {
                    const std::uint64_t sum = std::uint64_t{static_cast<std::uint32_t>(v) - line->first} * line->slope + line->offset;
                    ASSERT_LT(sum, std::uint64_t{1} << 31) << s.low << ".." << s.high << " from " << first << ".." << last;
                    ASSERT_EQ(OnLine(*line, v), table[v]) << s.low << ".." << s.high << " from " << first << ".." << last << " at " << v;
                }
            }
        EXPECT_GT(found, tried * 9 / 10) << s.low << ".." << s.high;
    }
}

// Tables no line near the slope passes through, and slopes no 32-bit lane holds.
TEST(ChannelLine, NoLineWhereNoneFits) {
    std::uint8_t falling[256] = {};
    falling[10] = 9;
    falling[11] = 3;
    EXPECT_FALSE(channel_line::Fit(falling, 10, 11, 0.0));
    // 0, 1, 2 on three values fit slope 1; 0, 2, 2 fit no line near it.
    std::uint8_t bent[256] = {0, 2, 2};
    std::uint8_t straight[256] = {0, 1, 2};
    EXPECT_FALSE(channel_line::Fit(bent, 0, 2, 1.0));
    ASSERT_TRUE(channel_line::Fit(straight, 0, 2, 1.0));
    for (const double slope : {-0.5, 256.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(channel_line::Fit(straight, 0, 2, slope)) << slope;
}
