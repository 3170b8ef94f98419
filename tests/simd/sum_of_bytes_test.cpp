// The exact byte sum against a plain one: signed and unsigned bytes at their extremes and at
// random, runs of every length around the vector widths and long ones, starting on and off the
// vector boundaries.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "simd/byte_sum.h"

namespace {

template <class T>
void CheckByteSums() {
    std::mt19937 gen(17);
    std::uniform_int_distribution<int> any(-128, 255);
    constexpr int kLow = std::is_signed_v<T> ? -128 : 0;
    constexpr int kHigh = std::is_signed_v<T> ? 127 : 255;
    std::vector<std::int64_t> lengths;
    for (std::int64_t n = 0; n <= 200; ++n) lengths.push_back(n);
    for (const std::int64_t n : {255, 256, 257, 8191, 8192, 8193, 100003}) lengths.push_back(n);
    const int fills[] = {kLow, kHigh, 0, 1000};  // 1000: random values
    for (const int fill : fills) {
        std::vector<T> values(100003 + 3);
        for (T& v : values) v = static_cast<T>(fill == 1000 ? any(gen) : fill);
        for (const std::int64_t start : {0, 1, 3}) {
            for (const std::int64_t n : lengths) {
                if (start + n > static_cast<std::int64_t>(values.size())) continue;
                std::int64_t want = 0;
                for (std::int64_t i = 0; i < n; ++i) want += values[static_cast<std::size_t>(start + i)];
                ASSERT_EQ(QZ_Korvcore_V3::ByteSum(values.data() + start, n), want)
                    << "fill " << fill << " start " << start << " n " << n;
            }
        }
    }
}

TEST(ByteSum, EqualsThePlainSum) {
    CheckByteSums<unsigned char>();
    CheckByteSums<signed char>();
    CheckByteSums<char>();
}

}  // namespace
