// Runs of words turned to network order: each word's bytes reversed, at every run length around
// the vector widths, in place and into another buffer, without touching the words past the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "simd/network_order.h"

using namespace QZ_Korvcore_V3;

namespace {

template <class Word>
class NetworkOrderRuns : public ::testing::Test {};
using Words = ::testing::Types<std::uint16_t, std::uint32_t, std::uint64_t>;
TYPED_TEST_SUITE(NetworkOrderRuns, Words);

// The bytes of n words, word i holding bytes 7i + k + 1 (no word reads the same both ways).
template <class Word>
std::vector<unsigned char> Bytes(std::int64_t n) {
    std::vector<unsigned char> bytes(static_cast<std::size_t>(n) * sizeof(Word));
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(7 * (i / sizeof(Word)) + i % sizeof(Word) + 1);
    return bytes;
}

// The same bytes with those of each word of the first n reversed.
template <class Word>
std::vector<unsigned char> Reversed(std::vector<unsigned char> bytes, std::int64_t n) {
    for (std::int64_t i = 0; i < n; ++i)
        for (std::size_t k = 0; k < sizeof(Word) / 2; ++k)
            std::swap(bytes[i * sizeof(Word) + k], bytes[i * sizeof(Word) + sizeof(Word) - 1 - k]);
    return bytes;
}

}  // namespace

TYPED_TEST(NetworkOrderRuns, EveryWordReversedAndNoneBeyond) {
    using Word = TypeParam;
    constexpr std::int64_t kSpare = 3;
    for (std::int64_t n = 0; n <= 140; ++n) {
        const auto source = Bytes<Word>(n + kSpare);
        const auto expected = Reversed<Word>(source, n);

        auto inPlace = source;
        NetworkOrderWords<Word>(inPlace.data(), inPlace.data(), n);
        EXPECT_EQ(inPlace, expected) << n << " words in place";

        // Into another buffer, whose words past the run stay as they were.
        std::vector<unsigned char> out(source.size(), 0xEE);
        NetworkOrderWords<Word>(source.data(), out.data(), n);
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + n * sizeof(Word), expected.begin())) << n;
        for (std::size_t i = n * sizeof(Word); i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << n << " words wrote " << i;
    }
}
