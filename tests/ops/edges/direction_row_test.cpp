// The vector-lane direction of integer derivatives against the per-pixel rule (library arc
// tangent, scaled and truncated), over many derivative pairs and scales, and the gradient
// operators' fused outputs against plain derivatives and the per-pixel rules.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "core/image_classes.h"
#include "ops/edges/edge_pixels.h"
#include "ops/edges/gradient_engine.h"
#include "ops/edges/gradient_operators.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;

namespace {

// The row kernel with its retries done as the engine does them.
template <class T>
std::vector<T> DirectionsOfRow(const std::vector<T>& dy, const std::vector<T>& dx, T scale) {
    const auto n = static_cast<std::int32_t>(dy.size());
    std::vector<T> out(dy.size());
    std::vector<std::uint8_t> retry(dy.size(), 1);  // every mark must be written, cleared or set
    edge_detail::ApproxDirectionRow<T>(dy.data(), dx.data(), scale, n, out.data(), retry.data());
    // Replaces the value of a marked pixel by the library rule, so the checks that follow judge
    // the kernel's own arithmetic only where it cleared the mark.
    for (std::int32_t c = 0; c < n; ++c)
        if (retry[c]) out[c] = edge_detail::ScaledDirection<T>(GradientAngle(dy[c], dx[c]), scale);
    return out;
}

// Checks one scale over all pairs against GradientAngle followed by ScaledDirection, the same rule
// that serves the retries. dy and dx must have the same length, because both are indexed up to the
// size of dy. The unary plus makes a char print as a number instead of a character.
template <class T>
void ExpectRuleOnPairs(const std::vector<T>& dy, const std::vector<T>& dx, T scale) {
    const std::vector<T> got = DirectionsOfRow<T>(dy, dx, scale);
    std::int64_t wrong = 0;
    for (std::size_t i = 0; i < dy.size(); ++i) {
        const T want = edge_detail::ScaledDirection<T>(GradientAngle(dy[i], dx[i]), scale);
        // The increment sits behind the &&, so it runs only on a mismatch: wrong counts all of
        // them while the messages stop after the fifth.
        if (got[i] != want && wrong++ < 5)
            ADD_FAILURE() << "dy " << +dy[i] << " dx " << +dx[i] << " scale " << +scale << ": " << +got[i]
                          << " instead of " << +want;
    }
    EXPECT_EQ(wrong, 0) << "scale " << +scale;
}

template <class T>
class DirectionRowTest : public ::testing::Test {};
using DirectionTypes = ::testing::Types<char, short, int>;
TYPED_TEST_SUITE(DirectionRowTest, DirectionTypes);

TYPED_TEST(DirectionRowTest, EqualsTheLibraryAngleRule) {
    using T = TypeParam;
    constexpr T kMin = std::numeric_limits<T>::min(), kMax = std::numeric_limits<T>::max();
    std::vector<T> dy, dx;
    if constexpr (sizeof(T) == 1) {
        // The counters are int because a T counter could never pass kMax and the loop would not
        // end. Both loops together give 256 * 256 = 65536 pairs.
        for (int y = kMin; y <= kMax; ++y)  // every pair
            for (int x = kMin; x <= kMax; ++x) dy.push_back(static_cast<T>(y)), dx.push_back(static_cast<T>(x));
    } else {
        // The axes, the diagonals, the extremes and random pairs, small and full range.
        const std::vector<T> edges = {0, 1, -1, 2, -2, 7, -7, 100, -100, kMin, kMax, static_cast<T>(kMin + 1)};
        // Twelve edge values give 144 pairs, among them (0, 0) and kMin with itself, whose
        // negation does not fit T.
        for (const T y : edges)
            for (const T x : edges) dy.push_back(y), dx.push_back(x);
        std::mt19937 random(19);
        std::uniform_int_distribution<int> small(-300, 300);
        // The standard library allows this distribution for short and int but not for char, so it
        // has to stay in the branch that is discarded for 8-bit types.
        std::uniform_int_distribution<T> full(kMin, kMax);
        // Each round adds one small and one full-range pair, 200000 in all. The generator's fixed
        // seed gives the same sequence on each run, so a failure can be repeated.
        for (int i = 0; i < 100000; ++i) {
            dy.push_back(static_cast<T>(small(random))), dx.push_back(static_cast<T>(small(random)));
            dy.push_back(full(random)), dx.push_back(full(random));
        }
    }
    // Scales whose products land on whole numbers, the engine's own, negative ones, 0 and
    // scales whose products leave the 32-bit range.
    std::vector<T> scales = {1, 0, -1, 2, 4, 10, 31, -31, 100, 127, kMin, kMax};
    // The size tests are needed for compiling, not just for range: a braced list of T refuses a
    // constant that does not fit, such as 10000 for char.
    if constexpr (sizeof(T) >= 2) scales.insert(scales.end(), {10000, -10000, 32767});
    if constexpr (sizeof(T) == 4) scales.insert(scales.end(), {1000000, 683565275, 1367130551, kMax / 2});
    // That makes 12 scales for char, 15 for short and 19 for int, each run over the full set of
    // pairs.
    for (const T scale : scales) ExpectRuleOnPairs(dy, dx, scale);
}

TYPED_TEST(DirectionRowTest, OddLengthsHaveNoTail) {
    using T = TypeParam;
    // 9, 17, 33 and 65 lie one above a power of two, so lanes in groups of 8, 16 or 32 leave a
    // single pixel over; 1, 2 and 7 do not even fill a group of 8.
    for (const std::int32_t n : {1, 2, 7, 9, 17, 33, 65}) {
        std::vector<T> dy, dx;
        // dy rises from -40 through 0 at i = 8, and dx falls from 30 through 0 at i = 10, so signs
        // change along the row but the two are never 0 together. For 8-bit pixels the later values
        // wrap: i = 64 gives 280, stored as 24.
        for (std::int32_t i = 0; i < n; ++i) dy.push_back(static_cast<T>(i * 5 - 40)), dx.push_back(static_cast<T>(30 - i * 3));
        const std::vector<T> got = DirectionsOfRow<T>(dy, dx, T(31));
        for (std::int32_t i = 0; i < n; ++i)
            EXPECT_EQ(+got[i], +edge_detail::ScaledDirection<T>(GradientAngle(dy[i], dx[i]), T(31))) << "n " << n << " at " << i;
    }
}

// The derivatives of a plain loop for a vertical mask with outer weight a and middle weight b
// and its transpose (clamped rows and columns, 32-bit wrapping sums, then the sign of the
// divisor 1 or -1).
template <class T>
void PlainDerivatives(const IntImage<T>& src, std::uint32_t a, std::uint32_t b, bool negate, std::vector<T>& dy,
                      std::vector<T>& dx) {
    const int h = src.GetHeight(), w = src.GetWidth();
    auto at = [&](int r, int c) {
        // Clamping repeats the border pixel: row -1 reads row 0 and row h reads row h - 1. In an
        // image of one row the rows above and below are therefore the same, and dy is 0.
        r = std::min(std::max(r, 0), h - 1), c = std::min(std::max(c, 0), w - 1);
        // The value is sign-extended to 32 bits before it becomes unsigned. The sums can then wrap
        // by definition, where signed overflow would be undefined.
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(src.PixelAt(c, r)));
    };
    dy.assign(static_cast<std::size_t>(h) * w, T(0)), dx = dy;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            // Row below minus row above; the mask's middle row has weight 0 and is left out.
            std::uint32_t y = a * at(r + 1, c - 1) + b * at(r + 1, c) + a * at(r + 1, c + 1) - a * at(r - 1, c - 1) -
                              b * at(r - 1, c) - a * at(r - 1, c + 1);
            std::uint32_t x = a * at(r - 1, c + 1) + b * at(r, c + 1) + a * at(r + 1, c + 1) - a * at(r - 1, c - 1) -
                              b * at(r, c - 1) - a * at(r + 1, c - 1);
            // Subtracting from 0u negates modulo 2^32, which is all that a divisor of -1 does to
            // an integer sum.
            if (negate) y = 0u - y, x = 0u - x;
            // Narrowing keeps the low bits of the sum. With Sobel weights on signed 8-bit pixels,
            // 127 below and -127 above give 4 * 127 + 4 * 127 = 1016, which is stored as 1016 -
            // 1024 = -8.
            dy[static_cast<std::size_t>(r) * w + c] = static_cast<T>(static_cast<std::int32_t>(y));
            dx[static_cast<std::size_t>(r) * w + c] = static_cast<T>(static_cast<std::int32_t>(x));
        }
}

// Outer weight 1 and middle weight 2 give the reference derivatives that the Sobel test compares
// with.
template <class T>
void PlainSobel(const IntImage<T>& src, std::vector<T>& dy, std::vector<T>& dx) {
    PlainDerivatives(src, 1, 2, false, dy, dx);
}

TYPED_TEST(DirectionRowTest, DerivativesWrapAtThePixelWidthAsIn32Bits) {
    using T = TypeParam;
    constexpr int kMin = std::numeric_limits<T>::min(), kMax = std::numeric_limits<T>::max();
    std::mt19937 random(29);
    // 8- and 16-bit pixels use their full range. For int the limit is a million, and there 77777 *
    // 1000000 still passes 2^31, so the 32-bit wrap is exercised as well.
    std::uniform_int_distribution<int> value(std::max(kMin, -1000000), std::min(kMax, 1000000));
    struct Weights {
        int a, b, divide;
    };
    // Scharr's weights, large ones that wrap 8 and 16 bits, and a divisor of -1.
    for (const Weights k : {Weights{3, 10, 1}, Weights{1000, 7001, 1}, Weights{3, 10, -1}, Weights{77777, 5, -1}}) {
        IntImage<T> src(9, 70);
        for (std::int64_t i = 0; i < src.NrPixels(); ++i) src.GetFirstPixelPtr()[i] = static_cast<T>(value(random));
        std::vector<T> dy, dx;
        PlainDerivatives(src, static_cast<std::uint32_t>(k.a), static_cast<std::uint32_t>(k.b), k.divide == -1, dy, dx);
        // Read row by row, the coefficients are those of PlainDerivatives: minus on top and plus
        // at the bottom here, minus at the left and plus at the right in maskX. A changed sign or
        // order on one side only would turn the expected angles.
        const Mask<int> maskY(3, 3, 1, 1, {-k.a, -k.b, -k.a, 0, 0, 0, k.a, k.b, k.a});
        const Mask<int> maskX(3, 3, 1, 1, {-k.a, 0, k.a, -k.b, 0, k.b, -k.a, 0, k.a});
        for (const bool parallel : {false, true}) {
            // The object needs a name: an unnamed temporary would be destroyed at the end of this
            // statement, before the operator runs.
            korv_test::ParallelMode mode(parallel);
            NumImage<T> unused, dir;
            // Only the direction is requested, so the magnitude argument just fills its place.
            // Scale 1 leaves the angle itself, truncated to a whole number.
            DGEdgeDetection<T>(src, unused, dir, maskY, k.divide, maskX, k.divide, GradientDirection, T(1), T(0));
            for (std::int64_t i = 0; i < src.NrPixels(); ++i)
                ASSERT_EQ(+dir.GetFirstPixelPtr()[i],
                          +edge_detail::ScaledDirection<T>(GradientAngle(dy[i], dx[i]), T(1)))
                    << k.a << "," << k.b << "/" << k.divide << " at " << i;
        }
    }
}

TYPED_TEST(DirectionRowTest, SobelOutputsEqualThePerPixelRulesOnOneAndAllThreads) {
    using T = TypeParam;
    std::mt19937 random(7);
    // Small values give many whole-number angles; the full range wraps the sums.
    const int span = sizeof(T) == 1 ? 127 : 3000;
    // The largest Sobel sum is 8 * span: 8 * 127 = 1016 wraps a char, while 8 * 3000 = 24000 still
    // fits a short.
    std::uniform_int_distribution<int> value(-span, span);
    // The narrow shapes test the clamping: 1x1 makes both derivatives 0, one row makes dy 0 and
    // one column makes dx 0.
    for (const auto& [h, w] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{5, 1}, std::pair{13, 37}, std::pair{64, 67},
                               std::pair{9, 200}}) {
        IntImage<T> src(h, w);
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) src.PixelAt(c, r) = static_cast<T>(value(random));
        std::vector<T> dy, dx;
        PlainSobel(src, dy, dx);
        for (const bool parallel : {false, true}) {
            korv_test::ParallelMode mode(parallel);
            IntImage<T> mag, dir, dirOnly, unused;
            // The direction on its own, with a minimum edge of 0, is computed once per mode and
            // compared below with the uncleared rule for all the minimum edges.
            Sobel(src, unused, dirOnly, GradientDirection, T(31), T(0));
            // Minimum edges that every pixel, most pixels, few pixels and hardly any reach: rows
            // taken whole, taken whole and cleared where below, and packed.
            for (const int minEdge : {-span, 0, 3, span / 2, std::min<int>(2 * span, std::numeric_limits<T>::max())}) {
                const T bound = static_cast<T>(minEdge);
                Sobel(src, mag, dir, GradientBoth, T(31), bound);
                // Stops the test on a wrong size, since the loops below read h * w pixels from the
                // outputs.
                ASSERT_EQ(mag.NrPixels(), static_cast<std::int64_t>(dy.size()));
                for (int r = 0; r < h; ++r)
                    for (int c = 0; c < w; ++c) {
                        const std::size_t i = static_cast<std::size_t>(r) * w + c;
                        const T m = edge_detail::Magnitude(dy[i], dx[i]);
                        const T d = edge_detail::ScaledDirection<T>(GradientAngle(dy[i], dx[i]), T(31));
                        EXPECT_EQ(+mag.PixelAt(c, r), +m) << h << "x" << w << " at " << r << "," << c;
                        // Only a magnitude strictly below the bound clears the direction; one
                        // equal to it keeps it. The magnitude output is not cleared by the bound,
                        // as the check above expects m in both cases.
                        EXPECT_EQ(+dir.PixelAt(c, r), +(m < bound ? T(0) : d))
                            << h << "x" << w << " at " << r << "," << c << " minEdge " << minEdge;
                        EXPECT_EQ(+dirOnly.PixelAt(c, r), +d) << h << "x" << w << " at " << r << "," << c;
                    }
            }
        }
    }
}

}  // namespace

namespace {

template <class T>
class MagnitudeRowTest : public ::testing::Test {};
using MagnitudeTypes = ::testing::Types<char, unsigned char, short, int, float, double>;
TYPED_TEST_SUITE(MagnitudeRowTest, MagnitudeTypes);

// Declared ahead because MagnitudePairs calls it with vectors of built-in types: for those,
// argument-dependent lookup searches only namespace std and would not find a later definition
// here.
template <class T>
void MagnitudeWidePairs(std::vector<T>& dy, std::vector<T>& dx);

// Every pair of 8-bit values; the edges, random values and (for the real types) NaN,
// infinities and denormals of the wider ones.
template <class T>
void MagnitudePairs(std::vector<T>& dy, std::vector<T>& dx) {
    using L = std::numeric_limits<T>;
    if constexpr (sizeof(T) == 1) {
        for (int y = L::min(); y <= L::max(); ++y)
            for (int x = L::min(); x <= L::max(); ++x) dy.push_back(static_cast<T>(y)), dx.push_back(static_cast<T>(x));
    } else {
        MagnitudeWidePairs(dy, dx);
    }
}

template <class T>
void MagnitudeWidePairs(std::vector<T>& dy, std::vector<T>& dx) {
    using L = std::numeric_limits<T>;
    std::vector<T> edges = {T(0), T(1), T(2), T(3), T(7), T(178), T(179), T(180), T(181), L::max(), L::lowest()};
    if constexpr (std::is_floating_point_v<T>)
        edges.insert(edges.end(), {L::quiet_NaN(), L::infinity(), -L::infinity(), L::denorm_min(), T(-0.0), T(1e-20),
                                   T(0.5), T(-2.25)});
    // For short, -32768 twice sums to 2^30 + 2^30 = 2^31, which is negative in 32 bits. The int
    // extremes may stay: modulo 2^32 the square of the largest is 1 and that of the lowest is 0,
    // so their sums are not negative.
    for (const T y : edges)
        for (const T x : edges)
            if (!(std::is_same_v<T, short> && y == L::lowest() && x == L::lowest()))  // refused: below
                dy.push_back(y), dx.push_back(x);
    std::mt19937 random(3);
    std::uniform_int_distribution<int> small(-200, 200);
    for (int i = 0; i < 200000; ++i) {
        T y, x;
        if constexpr (std::is_same_v<T, short>) {
            // -32768 with -32768 wraps the sum negative (refused): kept out of the random pairs.
            std::uniform_int_distribution<int> full(-32767, 32767);
            y = static_cast<T>(full(random)), x = static_cast<T>(full(random));
        } else if constexpr (std::is_same_v<T, int>) {
            // Halving x is what keeps the sum in range: 40000^2 + 20000^2 = 2.0e9 is below 2^31,
            // whereas 40000 twice would give 3.2e9.
            std::uniform_int_distribution<int> full(-40000, 40000);  // sums below 2^31
            y = full(random), x = static_cast<T>(full(random) / 2);
        } else {
            std::uniform_real_distribution<T> full(T(-1e6), T(1e6));
            y = full(random), x = full(random);
        }
        // The two remainders mix the ranges: i = 0 takes both small, 1 both wide, 2 a small dy
        // with a wide dx, and 3 the reverse.
        dy.push_back(i % 2 ? y : static_cast<T>(small(random))), dx.push_back(i % 3 ? x : static_cast<T>(small(random)));
    }
    if constexpr (std::is_same_v<T, float>) {
        // Any bit pattern: every exponent, denormals, NaN payloads.
        std::uniform_int_distribution<std::uint32_t> bits;
        for (int i = 0; i < 300000; ++i)
            dy.push_back(std::bit_cast<float>(bits(random))), dx.push_back(std::bit_cast<float>(bits(random)));
    }
}

TYPED_TEST(MagnitudeRowTest, EqualsThePerPixelRule) {
    using T = TypeParam;
    std::vector<T> dy, dx;
    MagnitudePairs(dy, dx);
    // Worked for int: 65536^2 is 0 modulo 2^32, 65537^2 leaves 131073 and so sums to 262146, and
    // 70000^2 leaves 605032704, whose double 1210065408 is still below 2^31.
    if constexpr (sizeof(T) >= 4 && std::is_integral_v<T>) {
        // Sums that wrap to negative values are refused; these wrap past 2^32 to positive ones.
        for (const int v : {65536, 65537, -65537, 70000}) dy.push_back(v), dx.push_back(v);
    }
    // Odd lengths: the vector runs and their tails.
    for (const std::size_t n : {dy.size(), std::size_t{1}, std::size_t{15}, std::size_t{17}}) {
        edge_detail::MagnitudeScratch scratch(static_cast<std::int32_t>(n));
        std::vector<T> out(n);
        edge_detail::MagnitudeRow(dy.data(), dx.data(), static_cast<std::int32_t>(n), out.data(), scratch);
        std::int64_t wrong = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const T want = edge_detail::Magnitude(dy[i], dx[i]);
            // want != want holds only for NaN, and then any NaN in the output will do, whatever
            // its sign or payload. Other values are compared with ==, which takes 0 and -0 as
            // equal.
            const bool same = std::is_floating_point_v<T> && want != want ? out[i] != out[i] : out[i] == want;
            if (!same && wrong++ < 5) ADD_FAILURE() << +dy[i] << ", " << +dx[i] << ": " << +out[i] << " not " << +want;
        }
        EXPECT_EQ(wrong, 0) << n;
    }
}

TEST(MagnitudeRowRefusal, ANegativeSumIsReportedAsBySquareRoot) {
    // Only the middle pair wraps negative; its neighbours sum to 25, so one bad pixel between good
    // ones must be enough for the refusal.
    const std::vector<short> dy = {3, -32768, 4}, dx = {4, -32768, 3};
    edge_detail::MagnitudeScratch scratch(3);
    std::vector<short> out(3);
    EXPECT_EQ(korv_test::ErrorOf<QZ_LUTs::Error>([&] { edge_detail::MagnitudeRow(dy.data(), dx.data(), 3, out.data(), scratch); }),
              "[SquareRoot] value < 0");
}

}  // namespace

namespace {

// Real pixels: each product truncated to a 32-bit integer (NaN, infinities and values out of
// range give the smallest one), the products summed with wrap-around.
template <class T>
class RealSobelTest : public ::testing::Test {};
using RealSobelTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(RealSobelTest, RealSobelTypes);

TYPED_TEST(RealSobelTest, MagnitudesEqualThePerPixelRules) {
    using T = TypeParam;
    using L = std::numeric_limits<T>;
    std::mt19937 random(31);
    std::uniform_real_distribution<T> value(T(-300), T(300));
    const std::vector<T> specials = {L::quiet_NaN(), L::infinity(), -L::infinity(), L::denorm_min(), T(3e9), T(-3e9),
                                     T(0.5), T(-0.75)};
    // Indexed by mask row, mask column, and then 0 for the dy weight or 1 for the dx weight.
    const int weights[3][3][2] = {{{-1, -1}, {-2, 0}, {-1, 1}}, {{0, -2}, {0, 0}, {0, 2}}, {{1, -1}, {2, 0}, {1, 1}}};
    for (const auto& [h, w] : {std::pair{1, 1}, std::pair{2, 17}, std::pair{11, 35}}) {
        RealImage<T> src(h, w);
        // Pixels 3, 10, 17 and so on take the specials in turn. The 2x17 image holds the first
        // five of them, 11x35 holds all eight several times, and 1x1 has none.
        for (std::int64_t i = 0; i < src.NrPixels(); ++i)
            src.GetFirstPixelPtr()[i] = i % 7 == 3 ? specials[static_cast<std::size_t>(i / 7) % specials.size()] : value(random);
        for (const bool parallel : {false, true}) {
            korv_test::ParallelMode mode(parallel);
            NumImage<T> mag, unused;
            Sobel<T>(src, mag, unused, GradientMagnitude, T(1), T(0));
            for (int r = 0; r < h; ++r)
                for (int c = 0; c < w; ++c) {
                    std::uint32_t y = 0, x = 0;
                    for (int dr = 0; dr < 3; ++dr)
                        for (int dc = 0; dc < 3; ++dc) {
                            const int rr = std::min(std::max(r + dr - 1, 0), h - 1), cc = std::min(std::max(c + dc - 1, 0), w - 1);
                            const T p = src.PixelAt(cc, rr);
                            const int wy = weights[dr][dc][0], wx = weights[dr][dc][1];
                            // Zero weights must be skipped, not multiplied: 0 times NaN or
                            // infinity is NaN, which would add the smallest integer to the sum.
                            // Truncating before adding matters too, as two products of 0.5 give 0
                            // and not 1.
                            if (wy) y += static_cast<std::uint32_t>(TruncToInt32(static_cast<T>(static_cast<T>(wy) * p)));
                            if (wx) x += static_cast<std::uint32_t>(TruncToInt32(static_cast<T>(static_cast<T>(wx) * p)));
                        }
                    // The wrapped sum is read as signed before it becomes real; going straight
                    // from unsigned would turn -1 into about 4.29e9.
                    const T want = edge_detail::Magnitude(static_cast<T>(static_cast<std::int32_t>(y)),
                                                          static_cast<T>(static_cast<std::int32_t>(x)));
                    EXPECT_EQ(mag.PixelAt(c, r), want) << h << "x" << w << " at " << r << "," << c;
                }
        }
    }
}

}  // namespace
