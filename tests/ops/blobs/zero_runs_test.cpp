#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ops/blobs/zero_runs.h"

using namespace QZ_Korvcore_V3;

namespace {

template <class T>
class SkipValueTest : public ::testing::Test {};
using RunPixelTypes = ::testing::Types<unsigned char, char, short, int>;
TYPED_TEST_SUITE(SkipValueTest, RunPixelTypes);

// The plain scan the block scan must agree with.
template <class T>
std::int64_t PlainSkipValue(const T* pix, std::int64_t x, std::int64_t end, T v) {
    while (x < end && pix[x] == v) ++x;
    return x;
}

}  // namespace

// A run of v from every start to every end, inside and across the blocks the scan compares at
// once, followed by a pixel that differs from v in one bit only (the sign bit among them), and
// scans that stop short of the row's end.
TYPED_TEST(SkipValueTest, StopsWhereThePlainScanStops) {
    using T = TypeParam;
    const T v = static_cast<T>(0x35);
    const T others[] = {static_cast<T>(v ^ 1), static_cast<T>(v ^ static_cast<T>(T(1) << (8 * sizeof(T) - 1))), T(0)};
    constexpr std::int64_t kLength = 70;
    for (const T other : others)
        for (std::int64_t start = 0; start < 20; ++start)
            for (std::int64_t runEnd = start; runEnd <= kLength; ++runEnd)
                for (const std::int64_t end : {kLength, runEnd, (start + kLength) / 2}) {
                    std::vector<T> row(kLength, other);
                    for (std::int64_t i = start; i < runEnd; ++i) row[static_cast<std::size_t>(i)] = v;
                    const std::int64_t limit = std::max(end, start);
                    ASSERT_EQ(SkipValue(row.data(), start, limit, v), PlainSkipValue(row.data(), start, limit, v))
                        << "start " << start << " run end " << runEnd << " end " << limit;
                }
}
