// The shared extremes loop against the plain pixel-by-pixel rule, for each choice of the pixels
// that take part in the smallest value: every 8-bit value, the edges and random values of the
// wider types, NaN, infinities, denormals and both zeros of the real ones; in 512- and 256-bit
// lanes, spans that start in every place of a cache line, end in every place of the vector pair
// and of the tail, and an extreme in each place of a span.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "ops/ordinal/span_extremes.h"
#include "tests/support/random_pixels.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;
using detail::LowerOf;

namespace {
template <class Img>
class SpanExtremesTest : public ::testing::Test {};
using OrdImageClasses = korv_test::OrdinalImageClasses;
TYPED_TEST_SUITE(SpanExtremesTest, OrdImageClasses);

template <class T>
std::vector<T> Samples(std::mt19937& random) {
    std::vector<T> v = korv_test::SampleValues<T>(random, 600);
    // The 8-bit types give each value once; repeated, every span the checks walk lies inside.
    for (std::size_t i = 0; v.size() < 600; ++i) v.push_back(v[i]);
    std::shuffle(v.begin(), v.end(), random);
    return v;
}

// The rule written out: a pixel replaces a running extreme only when strictly beyond it.
template <LowerOf lower, class T>
std::pair<T, T> PlainExtremes(const T* p, std::int64_t begin, std::int64_t end) {
    T lo = std::numeric_limits<T>::max(), hi = std::numeric_limits<T>::lowest();
    for (std::int64_t i = begin; i < end; ++i) {
        const bool takesPart = lower == LowerOf::AllPixels   ? true
                               : lower == LowerOf::AboveZero ? p[i] > T(0)
                                                             : p[i] != T(0);
        if (takesPart && p[i] < lo) lo = p[i];
        if (p[i] > hi) hi = p[i];
    }
    return {lo, hi};
}

// Equal values; a zero extreme may carry either sign (the callers pick the first zero pixel's).
template <class T>
void ExpectSame(std::pair<T, T> got, std::pair<T, T> want, const std::string& what) {
    if constexpr (std::is_floating_point_v<T>) {
        ASSERT_FALSE(std::isnan(got.first) || std::isnan(got.second)) << what;
    }
    ASSERT_EQ(got.first, want.first) << what;
    ASSERT_EQ(got.second, want.second) << what;
}

template <LowerOf lower, int kLaneBytes, class T>
void CheckLower(const std::string& lowerName) {
    const std::string name = lowerName + ", " + std::to_string(kLaneBytes) + "-byte lanes";
    constexpr std::int64_t kPair = 2 * kLaneBytes / static_cast<std::int64_t>(sizeof(T));
    constexpr std::int64_t kLine = 64 / static_cast<std::int64_t>(sizeof(T));
    std::mt19937 random(7);
    const std::vector<T> samples = Samples<T>(random);
    ASSERT_LE(kLine + 3 * kPair + 5, static_cast<std::int64_t>(samples.size()));
    // Every start in a cache line (every count of pixels before the vectors), every length
    // through three vector pairs and a tail.
    for (std::int64_t begin = 0; begin <= kLine; ++begin) {
        for (std::int64_t length = 0; length <= 3 * kPair + 5; ++length) {
            const std::int64_t end = begin + length;
            ExpectSame(detail::SpanExtremes<lower, kLaneBytes>(samples.data(), begin, end),
                       PlainExtremes<lower>(samples.data(), begin, end),
                       std::string(name) + " begin " + std::to_string(begin) + " length " + std::to_string(length));
        }
    }
    ExpectSame(detail::SpanExtremes<lower, kLaneBytes>(samples.data(), 1, static_cast<std::int64_t>(samples.size())),
               PlainExtremes<lower>(samples.data(), 1, static_cast<std::int64_t>(samples.size())),
               std::string(name) + " all samples");
    // One smallest and one largest pixel in each place of a span: each accumulator and the tail.
    const std::int64_t length = 3 * kPair + 3;
    for (std::int64_t at = 0; at < length; ++at) {
        std::vector<T> span(static_cast<std::size_t>(length), T(5));
        span[static_cast<std::size_t>(at)] = T(1);
        span[static_cast<std::size_t>(length - 1 - at)] = T(9);
        if (length - 1 - at == at) continue;
        ExpectSame(detail::SpanExtremes<lower, kLaneBytes>(span.data(), 0, length), std::pair<T, T>{T(1), T(9)},
                   std::string(name) + " extremes at " + std::to_string(at));
    }
    // No pixel that takes part: the start values.
    const std::vector<T> zeros(static_cast<std::size_t>(length), T(0));
    ExpectSame(detail::SpanExtremes<lower, kLaneBytes>(zeros.data(), 0, length),
               PlainExtremes<lower>(zeros.data(), 0, length),
               std::string(name) + " zeros");
    if constexpr (std::is_floating_point_v<T>) {
        const std::vector<T> nans(static_cast<std::size_t>(length), std::numeric_limits<T>::quiet_NaN());
        ExpectSame(detail::SpanExtremes<lower, kLaneBytes>(nans.data(), 0, length),
                   std::pair<T, T>{std::numeric_limits<T>::max(), std::numeric_limits<T>::lowest()},
                   std::string(name) + " NaN");
    }
}
}  // namespace

TYPED_TEST(SpanExtremesTest, MatchesThePlainRule) {
    using T = typename TypeParam::PixelType;
    CheckLower<LowerOf::AllPixels, 64, T>("all pixels");
    CheckLower<LowerOf::AboveZero, 64, T>("above zero");
    CheckLower<LowerOf::NonZero, 64, T>("non-zero");
    CheckLower<LowerOf::AllPixels, 32, T>("all pixels");
    CheckLower<LowerOf::AboveZero, 32, T>("above zero");
    CheckLower<LowerOf::NonZero, 32, T>("non-zero");
}
