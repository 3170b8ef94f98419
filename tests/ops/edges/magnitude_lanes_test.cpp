// The register magnitude row of 16-bit derivatives against the per-pixel rule: the sums around
// every integer root and the table's edge, rows of every tail length, and a wrapped sum that
// must be reported at the same pixel with the same pixels written; 8-bit rows on every pair.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ops/edges/edge_pixels.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;

namespace {

std::vector<short> FastRow(const std::vector<short>& dy, const std::vector<short>& dx, short fill = 0) {
    const auto n = static_cast<std::int32_t>(dy.size());
    std::vector<short> out(dy.size(), fill);
    edge_detail::MagnitudeScratch scratch(n);
    edge_detail::FastMagnitudeRow(dy.data(), dx.data(), n, out.data(), scratch);
    return out;
}

void ExpectRule(const std::vector<short>& dy, const std::vector<short>& dx, const std::string& what) {
    const std::vector<short> got = FastRow(dy, dx);
    std::int64_t wrong = 0;
    for (std::size_t i = 0; i < dy.size(); ++i) {
        const short want = edge_detail::Magnitude(dy[i], dx[i]);
        if (got[i] != want && wrong++ < 5)
            ADD_FAILURE() << what << ": " << dy[i] << ", " << dx[i] << " gives " << got[i] << " not " << want;
    }
    EXPECT_EQ(wrong, 0) << what;
}

TEST(FastMagnitudeRowTest, EqualsThePerPixelRuleOnEverySumThatMatters) {
    std::vector<short> dy, dx;
    // Every derivative with partners that put the sum on a square, just above it, at the wrap of
    // the 16-bit stored root and at the extremes (the pair of -32768 alone is refused).
    for (int y = -32768; y <= 32767; ++y)
        for (const int x : {0, 1, -1, 2, 179, -180, 181, 255, 256, 32767, -32767, -32768})
            if (!(y == -32768 && x == -32768)) dy.push_back(static_cast<short>(y)), dx.push_back(static_cast<short>(x));
    // Sums on both sides of the table's size (32000) and of every square below 2^31.
    for (int y = 0; y <= 200; ++y)
        for (int x = 0; x <= 200; ++x) dy.push_back(static_cast<short>(y)), dx.push_back(static_cast<short>(-x));
    std::mt19937 random(17);
    std::uniform_int_distribution<int> full(-32767, 32767);
    for (int i = 0; i < 400000; ++i) dy.push_back(static_cast<short>(full(random))), dx.push_back(static_cast<short>(full(random)));
    ExpectRule(dy, dx, "pairs");
}

TEST(FastMagnitudeRowTest, EveryTailLength) {
    std::mt19937 random(5);
    std::uniform_int_distribution<int> full(-32767, 32767);
    std::vector<std::int32_t> widths;
    for (std::int32_t n = 1; n <= 70; ++n) widths.push_back(n);
    widths.insert(widths.end(), {127, 128, 129});
    for (const std::int32_t n : widths) {
        std::vector<short> dy(static_cast<std::size_t>(n)), dx(dy.size());
        for (std::size_t i = 0; i < dy.size(); ++i)
            dy[i] = static_cast<short>(full(random)), dx[i] = static_cast<short>(i % 4 ? full(random) : 0);
        ExpectRule(dy, dx, "width " + std::to_string(n));
    }
}

// A pair of -32768 wraps the sum of squares to a negative value: refused as by the general row,
// with the pixels before it written and the ones after it untouched.
TEST(FastMagnitudeRowTest, AWrappedSumIsRefusedAtTheSamePixel) {
    for (const std::size_t at : {std::size_t{0}, std::size_t{31}, std::size_t{32}, std::size_t{40}, std::size_t{100},
                                 std::size_t{128}}) {
        std::vector<short> dy(129), dx(129);
        for (std::size_t i = 0; i < dy.size(); ++i) dy[i] = static_cast<short>(i * 37), dx[i] = static_cast<short>(-3 * i);
        dy[at] = dx[at] = std::numeric_limits<short>::min();
        std::vector<short> fast(dy.size(), 9), general(dy.size(), 9);
        edge_detail::MagnitudeScratch scratch(129);
        EXPECT_EQ(korv_test::ErrorOf<QZ_LUTs::Error>([&] {
                      edge_detail::FastMagnitudeRow(dy.data(), dx.data(), 129, fast.data(), scratch);
                  }),
                  "[SquareRoot] value < 0")
            << at;
        EXPECT_EQ(korv_test::ErrorOf<QZ_LUTs::Error>([&] {
                      edge_detail::MagnitudeRow(dy.data(), dx.data(), 129, general.data(), scratch);
                  }),
                  "[SquareRoot] value < 0");
        EXPECT_EQ(fast, general) << at;
        for (std::size_t i = 0; i < fast.size(); ++i)
            ASSERT_EQ(fast[i], i < at ? edge_detail::Magnitude(dy[i], dx[i]) : short(9)) << at << " " << i;
    }
}

// 8-bit derivatives: every pair (roots up to 361, whose low byte is stored), in rows of every
// tail length, each pixel in every place of a block.
template <class T>
class FastMagnitudeBytesTest : public ::testing::Test {};
using ByteTypes = ::testing::Types<char, unsigned char>;
TYPED_TEST_SUITE(FastMagnitudeBytesTest, ByteTypes);

TYPED_TEST(FastMagnitudeBytesTest, EqualsThePerPixelRuleOnEveryPair) {
    using T = TypeParam;
    std::vector<T> dy, dx;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) dy.push_back(static_cast<T>(y)), dx.push_back(static_cast<T>(x));
    for (const std::size_t shift : {std::size_t{0}, std::size_t{1}, std::size_t{17}, std::size_t{31}}) {
        const std::size_t n = dy.size() - shift;
        edge_detail::MagnitudeScratch scratch(static_cast<std::int32_t>(n));
        std::vector<T> out(n);
        edge_detail::FastMagnitudeRow(dy.data() + shift, dx.data() + shift, static_cast<std::int32_t>(n), out.data(),
                                      scratch);
        std::int64_t wrong = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const T want = edge_detail::Magnitude(dy[i + shift], dx[i + shift]);
            if (out[i] != want && wrong++ < 5)
                ADD_FAILURE() << +dy[i + shift] << ", " << +dx[i + shift] << " gives " << +out[i] << " not " << +want;
        }
        EXPECT_EQ(wrong, 0) << "shift " << shift;
    }
    for (std::int32_t n = 1; n <= 70; ++n) {
        std::vector<T> out(static_cast<std::size_t>(n) + 1, T(7));
        edge_detail::MagnitudeScratch scratch(n);
        // Some pair with large roots, the whole row inside the pairs.
        const std::size_t from = static_cast<std::size_t>(n) * 977 % (dy.size() - 70);
        edge_detail::FastMagnitudeRow(dy.data() + from, dx.data() + from, n, out.data(), scratch);
        for (std::int32_t i = 0; i < n; ++i)
            ASSERT_EQ(+out[static_cast<std::size_t>(i)], +edge_detail::Magnitude(dy[from + i], dx[from + i])) << n << " " << i;
        EXPECT_EQ(+out.back(), 7) << "written past the row of " << n;
    }
}

}  // namespace
