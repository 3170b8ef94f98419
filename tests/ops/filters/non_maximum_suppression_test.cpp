// Non-maximum suppression against a plain per-pixel form (a tangent per pixel, column by
// column) over random magnitudes and directions: directions within the folded angle range,
// far outside it, a zero and a negative scale, and plateaus where the interpolation decides; rows
// on the calling thread and shared out, into a dest whose old pixels must all be replaced. The
// narrow types also over every direction value and every width up to a few vectors, and the
// form with a floor against the plain form with the pixels below the floor cleared.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/image_classes.h"
#include "ops/filters/suppression_crossings.h"
#include "tests/ops/parallel_mode.h"

using namespace QZ_Korvcore_V3;

namespace {

template <class T>
std::vector<T> PlainSuppression(const NumImage<T>& src, const NumImage<T>& direction, T dirScale) {
    constexpr double kPi = 3.141592653589793, kQuarterPi = 0.7853981633974483;
    constexpr double kBelowHalfPi = 1.5707962267948965, kAboveHalfPi = 1.5707964267948966;
    constexpr double kThreeQuarterPi = 2.356194490192345;
    const std::int64_t h = src.GetHeight(), w = src.GetWidth();
    const T* s = src.GetFirstPixelPtr();
    const T* dir = direction.GetFirstPixelPtr();
    std::vector<T> d(s, s + h * w);
    for (std::int64_t c = 0; c < w; ++c) d[c] = d[(h - 1) * w + c] = T{0};
    for (std::int64_t r = 0; r < h; ++r) d[r * w] = d[r * w + w - 1] = T{0};
    auto S = [&](std::int64_t r, std::int64_t c) { return static_cast<double>(s[r * w + c]); };
    for (std::int64_t c = 1; c < w - 1; ++c)
        for (std::int64_t r = 1; r < h - 1; ++r) {
            double theta = static_cast<double>(dir[r * w + c]) / static_cast<double>(dirScale);
            if (theta < 0) theta += kPi;
            double a, b;
            if (theta < kQuarterPi) {
                const double t = std::tan(theta);
                a = (1 - t) * S(r, c + 1) + t * S(r + 1, c + 1);
                b = (1 - t) * S(r, c - 1) + t * S(r - 1, c - 1);
            } else if (theta < kBelowHalfPi) {
                const double u = 1 / std::tan(theta);
                a = (1 - u) * S(r + 1, c) + u * S(r + 1, c + 1);
                b = (1 - u) * S(r - 1, c) + u * S(r - 1, c - 1);
            } else if (theta < kAboveHalfPi) {
                a = S(r + 1, c);
                b = S(r - 1, c);
            } else if (theta < kThreeQuarterPi) {
                const double u = std::abs(1 / std::tan(theta));
                a = (1 - u) * S(r + 1, c) + u * S(r + 1, c - 1);
                b = (1 - u) * S(r - 1, c) + u * S(r - 1, c + 1);
            } else {
                const double t = std::abs(std::tan(theta));
                a = (1 - t) * S(r, c - 1) + t * S(r + 1, c - 1);
                b = (1 - t) * S(r, c + 1) + t * S(r - 1, c + 1);
            }
            const double here = static_cast<double>(d[r * w + c]);
            if (a > here || b > here) d[r * w + c] = T{0};
        }
    return d;
}

template <class T>
class SuppressionReferenceTest : public ::testing::Test {};
using SuppressionTypes = ::testing::Types<char, unsigned char, short, int, float, double>;
TYPED_TEST_SUITE(SuppressionReferenceTest, SuppressionTypes);

TYPED_TEST(SuppressionReferenceTest, EqualsThePlainForm) {
    using T = TypeParam;
    std::mt19937 random(23);
    struct Case {
        int h, w;
        int magnitudes;  // values 0 .. magnitudes - 1: few values give plateaus
        int directions;  // direction values within -directions .. directions
        T scale;
    };
    const std::vector<Case> cases = {
        {1, 1, 5, 31, T(10)},    {2, 9, 5, 31, T(10)},     {3, 3, 3, 31, T(10)},   {17, 23, 4, 31, T(10)},
        {17, 23, 100, 31, T(10)}, {31, 29, 3, 100, T(1)},   {31, 29, 3, 31, T(0)},  {31, 29, 6, 31, T(-7)},
        {40, 45, 100, 97, T(31)}, {40, 45, 2, 97, T(31)},   {25, 26, 127, 127, T(2)},
        // Interiors of exactly one and two vectors of eight, and one past.
        {4, 10, 3, 97, T(31)},     {5, 18, 4, 97, T(31)},     {3, 11, 3, 31, T(10)}};
    for (const Case& k : cases) {
        NumImage<T> mag(k.h, k.w), dir(k.h, k.w);
        std::uniform_int_distribution<int> m(0, k.magnitudes - 1), d(-k.directions, k.directions);
        for (std::int64_t i = 0; i < mag.NrPixels(); ++i) {
            mag.GetFirstPixelPtr()[i] = static_cast<T>(m(random));
            dir.GetFirstPixelPtr()[i] = static_cast<T>(std::is_unsigned_v<T> ? std::abs(d(random)) : d(random));
        }
        const std::vector<T> want = PlainSuppression(mag, dir, k.scale);
        for (bool parallel : {false, true}) {
            korv_test::ParallelMode mode(parallel);
            // Another shape of the same pixel count keeps its buffer: every pixel must be written.
            NumImage<T> out(k.w, k.h);
            for (std::int64_t i = 0; i < out.NrPixels(); ++i) out.GetFirstPixelPtr()[i] = T(7);
            NonMaximumSuppression(mag, out, dir, k.scale);
            ASSERT_EQ(out.GetHeight(), k.h);
            ASSERT_EQ(out.GetWidth(), k.w);
            ASSERT_EQ(out.NrPixels(), static_cast<std::int64_t>(want.size()));
            for (std::int64_t i = 0; i < out.NrPixels(); ++i)
                ASSERT_EQ(+out.GetFirstPixelPtr()[i], +want[static_cast<std::size_t>(i)])
                    << k.h << "x" << k.w << " scale " << +k.scale << " parallel " << parallel << " at " << i;
        }
    }
}

TEST(SuppressionReference, LargeShortImagesWithTheCannyScale) {
    std::mt19937 random(5);
    std::uniform_int_distribution<int> m(0, 2000), d(-31416, 31416);
    NumImage<short> mag(70, 300), dir(70, 300);
    for (std::int64_t i = 0; i < mag.NrPixels(); ++i) {
        mag.GetFirstPixelPtr()[i] = static_cast<short>(m(random) / (i % 3 == 0 ? 100 : 1));
        dir.GetFirstPixelPtr()[i] = static_cast<short>(d(random));
    }
    const std::vector<short> want = PlainSuppression(mag, dir, short(10000));
    for (bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        NumImage<short> out;
        NonMaximumSuppression(mag, out, dir, short(10000));
        for (std::int64_t i = 0; i < out.NrPixels(); ++i)
            ASSERT_EQ(out.GetFirstPixelPtr()[i], want[i]) << "parallel " << parallel << " at " << i;
    }
}

// The 8- and 16-bit types over their whole range: the extremes, negative magnitudes, zeros
// beside non-zero neighbours, and every direction value, each at several scales, so that pixels
// are decided with and without their interpolation weight.
template <class T>
void ExpectFullRangeAsPlain(std::mt19937& random) {
    using L = std::numeric_limits<T>;
    const std::vector<T> special = {L::min(), static_cast<T>(L::min() + 1), T(0), T(0), T(1), static_cast<T>(L::max() - 1),
                                    L::max()};
    std::uniform_int_distribution<int> full(L::min(), L::max()), pick(0, static_cast<int>(special.size()) - 1),
        kind(0, 3);
    std::vector<T> scales = {T(1), T(31), static_cast<T>(std::is_signed_v<T> ? -7 : 7), L::max()};
    if constexpr (sizeof(T) == 2) scales.push_back(static_cast<T>(10000));
    for (const T scale : scales) {
        NumImage<T> mag(37, 45), dir(37, 45);
        for (std::int64_t i = 0; i < mag.NrPixels(); ++i) {
            const int k = kind(random);
            mag.GetFirstPixelPtr()[i] = k == 0 ? special[static_cast<std::size_t>(pick(random))]
                                               : static_cast<T>(k == 1 ? full(random) : full(random) % 50);
            dir.GetFirstPixelPtr()[i] = static_cast<T>(full(random));
        }
        const std::vector<T> want = PlainSuppression(mag, dir, scale);
        for (bool parallel : {false, true}) {
            korv_test::ParallelMode mode(parallel);
            NumImage<T> out;
            NonMaximumSuppression(mag, out, dir, scale);
            for (std::int64_t i = 0; i < out.NrPixels(); ++i)
                ASSERT_EQ(+out.GetFirstPixelPtr()[i], +want[static_cast<std::size_t>(i)])
                    << "scale " << +scale << " parallel " << parallel << " at " << i;
        }
    }
}

// Magnitudes mostly from a few small values (ties and plateaus, where only the interpolation
// decides), some from the whole range of T, some at its ends.
template <class T>
T MixedMagnitude(std::mt19937& random) {
    using L = std::numeric_limits<T>;
    const int k = std::uniform_int_distribution<int>(0, 9)(random);
    if (k == 0) return std::uniform_int_distribution<int>(0, 1)(random) ? L::min() : L::max();
    if (k == 1) return static_cast<T>(std::uniform_int_distribution<int>(L::min(), L::max())(random));
    return static_cast<T>(std::uniform_int_distribution<int>(0, 4)(random));
}

template <class T>
void ExpectAsPlain(const NumImage<T>& mag, const NumImage<T>& dir, T scale, const std::string& what) {
    const std::vector<T> want = PlainSuppression(mag, dir, scale);
    for (bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        NumImage<T> out;
        NonMaximumSuppression(mag, out, dir, scale);
        ASSERT_EQ(out.NrPixels(), static_cast<std::int64_t>(want.size())) << what;
        for (std::int64_t i = 0; i < out.NrPixels(); ++i)
            ASSERT_EQ(+out.GetFirstPixelPtr()[i], +want[static_cast<std::size_t>(i)])
                << what << " scale " << +scale << " parallel " << parallel << " at " << i;
    }
}

// The scales: the ones Canny uses, a large, a small, a negative and a zero one. Directions
// outside -pi .. pi come with weights outside 0 .. 1, NaN or none (a zero scale).
template <class T>
std::vector<T> NarrowScales() {
    if constexpr (sizeof(T) == 2) return {T(10000), T(31), T(1), T(-7), T(0), std::numeric_limits<T>::max()};
    else if constexpr (std::is_signed_v<T>) return {T(31), T(1), T(-7), T(0), std::numeric_limits<T>::max()};
    else return {T(16), T(31), T(1), T(0), std::numeric_limits<T>::max()};
}

template <class T>
class NarrowSuppressionTest : public ::testing::Test {};
using NarrowTypes = ::testing::Types<char, unsigned char, short>;
TYPED_TEST_SUITE(NarrowSuppressionTest, NarrowTypes);

// Every direction value of T at least once, beside every mix of magnitudes.
TYPED_TEST(NarrowSuppressionTest, EveryDirectionValue) {
    using T = TypeParam;
    std::mt19937 random(61);
    constexpr int kValues = 1 << (8 * sizeof(T));
    const int side = sizeof(T) == 2 ? 258 : 18;  // side x side holds every value
    for (const T scale : NarrowScales<T>()) {
        NumImage<T> mag(side, side), dir(side, side);
        for (std::int64_t i = 0; i < mag.NrPixels(); ++i) {
            mag.GetFirstPixelPtr()[i] = MixedMagnitude<T>(random);
            dir.GetFirstPixelPtr()[i] = static_cast<T>(i % kValues);
        }
        ExpectAsPlain(mag, dir, scale, "every direction");
    }
}

// Every direction value at the scales whose direction tables hold sixteen and seventeen runs of
// equal sector and weight bound over T's values in order: the most that the vector lanes tell
// apart by counting, and the first that they take from the table instead.
TYPED_TEST(NarrowSuppressionTest, EveryDirectionValueAtTheMostRunsCounted) {
    using T = TypeParam;
    std::mt19937 random(73);
    constexpr int kValues = 1 << (8 * sizeof(T));
    const int side = sizeof(T) == 2 ? 258 : 18;
    std::vector<T> scales;  // sixteen runs, then seventeen
    if constexpr (sizeof(T) == 2) scales = {T(3477), T(3476)};
    else if constexpr (std::is_signed_v<T>) scales = {T(14), T(13), T(-14), T(-13)};
    else scales = {T(12), T(11)};
    for (const T scale : scales) {
        NumImage<T> mag(side, side), dir(side, side);
        for (std::int64_t i = 0; i < mag.NrPixels(); ++i) {
            mag.GetFirstPixelPtr()[i] = MixedMagnitude<T>(random);
            dir.GetFirstPixelPtr()[i] = static_cast<T>(i % kValues);
        }
        ExpectAsPlain(mag, dir, scale, "every direction, many runs");
    }
}

// Every width up to two vectors of 32 and beyond, around four, one row and one column.
TYPED_TEST(NarrowSuppressionTest, EveryWidthAndTail) {
    using T = TypeParam;
    std::mt19937 random(67);
    std::vector<std::pair<int, int>> shapes;
    for (int w = 1; w <= 70; ++w) shapes.push_back({w % 2 ? 3 : 5, w});
    for (int w : {127, 128, 129}) shapes.push_back({4, w});
    for (int n : {1, 2, 3, 40, 129}) {
        shapes.push_back({1, n});
        shapes.push_back({n, 1});
    }
    using L = std::numeric_limits<T>;
    std::uniform_int_distribution<int> full(L::min(), L::max());
    for (const T scale : NarrowScales<T>())
        for (auto [h, w] : shapes) {
            NumImage<T> mag(h, w), dir(h, w);
            for (std::int64_t i = 0; i < mag.NrPixels(); ++i) {
                mag.GetFirstPixelPtr()[i] = MixedMagnitude<T>(random);
                dir.GetFirstPixelPtr()[i] = static_cast<T>(full(random));
            }
            ExpectAsPlain(mag, dir, scale, std::to_string(h) + "x" + std::to_string(w));
        }
}

template <class T>
class SuppressionFloorTest : public ::testing::Test {};
using FloorTypes = ::testing::Types<char, unsigned char, short, int, float>;
TYPED_TEST_SUITE(SuppressionFloorTest, FloorTypes);

// With a floor: the plain result where the pixel reaches the floor, 0 below it; the lowest value
// (and minus infinity) as the floor is the plain result throughout.
TYPED_TEST(SuppressionFloorTest, ClearsBelowTheFloorOnly) {
    using T = TypeParam;
    using L = std::numeric_limits<T>;
    std::mt19937 random(71);
    const T scale = sizeof(T) == 1 ? T(31) : T(10000);
    const T directionRange = sizeof(T) == 1 ? T(97) : T(31416);
    std::vector<T> floors = {L::lowest(), T(0), T(1), T(3), T(40), L::max()};
    if constexpr (std::is_signed_v<T>) floors.push_back(T(-2));
    if constexpr (L::has_infinity) floors.push_back(-L::infinity());
    std::uniform_int_distribution<int> d(std::is_signed_v<T> ? -directionRange : 0, directionRange), m(-3, 60);
    for (auto [h, w] : {std::pair{3, 3}, {9, 37}, {33, 70}, {6, 129}}) {
        NumImage<T> mag(h, w), dir(h, w);
        for (std::int64_t i = 0; i < mag.NrPixels(); ++i) {
            const int v = m(random);
            mag.GetFirstPixelPtr()[i] = std::is_unsigned_v<T> && v < 0 ? L::max() : static_cast<T>(v);
            dir.GetFirstPixelPtr()[i] = static_cast<T>(d(random));
        }
        const std::vector<T> plain = PlainSuppression(mag, dir, scale);
        for (const T floor : floors)
            for (bool parallel : {false, true}) {
                korv_test::ParallelMode mode(parallel);
                NumImage<T> out;
                NonMaximumSuppressionAbove(mag, out, dir, scale, floor);
                ASSERT_EQ(out.NrPixels(), mag.NrPixels());
                for (std::int64_t i = 0; i < out.NrPixels(); ++i) {
                    const T want = mag.GetFirstPixelPtr()[i] < floor ? T{0} : plain[static_cast<std::size_t>(i)];
                    ASSERT_EQ(+out.GetFirstPixelPtr()[i], +want)
                        << h << "x" << w << " floor " << +floor << " parallel " << parallel << " at " << i;
                }
            }
    }
}

TEST(SuppressionReference, NarrowTypesOverTheirWholeRange) {
    std::mt19937 random(41);
    ExpectFullRangeAsPlain<char>(random);
    ExpectFullRangeAsPlain<unsigned char>(random);
    ExpectFullRangeAsPlain<short>(random);
}

}  // namespace
