// Zero crossings against the plain scatter form (each pixel's pairs to the right and below,
// both ends marked as they come), over random signed images with many zeros and ties in
// magnitude: single rows and columns, two rows, odd widths, both connectivities, every type, rows
// on the calling thread and shared out.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "core/image_classes.h"
#include "ops/filters/suppression_crossings.h"
#include "tests/ops/parallel_mode.h"

using namespace QZ_Korvcore_V3;

namespace {

// Strict comparisons leave out both zeros and NaN, which are opposite to nothing. No product is
// formed, so large values cannot overflow and tiny ones cannot vanish to 0.
template <class T>
bool Opposite(T a, T b) {
    return (a > T{0} && b < T{0}) || (a < T{0} && b > T{0});
}

// Marks are only ever set, never cleared, so a pixel keeps its 1 whichever pair set it and the
// order of visits does not change the result.
template <class T>
std::vector<T> PlainCrossings(const NumImage<T>& src, bool eight) {
    const std::int64_t h = src.GetHeight(), w = src.GetWidth();
    const T* s = src.GetFirstPixelPtr();
    std::vector<T> d(static_cast<std::size_t>(h * w), T{0});
    // Converting to double before abs keeps the lowest int in range, whose magnitude an int cannot
    // hold.
    auto mag = [&](std::int64_t p) { return std::abs(static_cast<double>(s[p])); };
    // Marks the end nearer to zero, or both when equal: 3 and -1 mark only the -1, 2 and -2 mark
    // both. Called only for opposite signs, so NaN never gets here.
    auto resolve = [&](std::int64_t p, std::int64_t q) {
        if (mag(p) <= mag(q)) d[p] = T{1};
        if (mag(q) <= mag(p)) d[q] = T{1};
    };
    // A single column lies in memory just like a single row, so one index walks either.
    if (h == 1 || w == 1) {
        const std::int64_t n = h * w;
        for (std::int64_t k = 0; k + 1 < n; ++k) {
            // The zero test needs a pixel on both sides, so k = 0 is left out and the loop ends
            // before the last pixel. In 5 0 -5 only the zero is marked, as neither 5 nor -5 is
            // opposite to it.
            if (s[k] == T{0} && k >= 1 && Opposite(s[k - 1], s[k + 1])) d[k] = T{1};
            else if (Opposite(s[k], s[k + 1])) resolve(k, k + 1);
        }
        return d;
    }
    // The last row and column are never p, only the far end of a pair, which keeps p + 1 and p + w
    // inside the image. A pair lying wholly in the last row or column is therefore not seen.
    for (std::int64_t r = 0; r < h - 1; ++r)
        for (std::int64_t c = 0; c < w - 1; ++c) {
            const std::int64_t p = r * w + c;
            // A zero in the first row or column has no neighbour on one side, and p - w - 1 would
            // leave its row or the image.
            if (s[p] == T{0} && r >= 1 && c >= 1) {
                bool crossing = Opposite(s[p - 1], s[p + 1]) || Opposite(s[p - w], s[p + w]);
                if (eight)
                    crossing = crossing || Opposite(s[p - w - 1], s[p + w + 1]) ||
                               Opposite(s[p + w - 1], s[p - w + 1]);
                if (crossing) {
                    d[p] = T{1};
                    // A zero has no sign, so the pair tests below would all be false for it;
                    // skipping them changes nothing.
                    continue;
                }
            }
            if (Opposite(s[p], s[p + 1])) resolve(p, p + 1);
            if (Opposite(s[p], s[p + w])) resolve(p, p + w);
            if (eight && Opposite(s[p], s[p + w + 1])) resolve(p, p + w + 1);
            // At c = 0 the index p + w - 1 would be the last pixel of row r, not a lower left
            // neighbour.
            if (eight && c >= 1 && Opposite(s[p], s[p + w - 1])) resolve(p, p + w - 1);
        }
    return d;
}

template <class T>
class ZeroCrossingsReferenceTest : public ::testing::Test {};
using CrossingTypes = ::testing::Types<char, unsigned char, short, int, float, double>;
// These are pixel types, not image classes. For unsigned char the negative draws wrap to large
// positive values, -1 to 255, so both forms must find nothing.
TYPED_TEST_SUITE(ZeroCrossingsReferenceTest, CrossingTypes);

TYPED_TEST(ZeroCrossingsReferenceTest, EqualsTheScatterForm) {
    using T = TypeParam;
    // One generator runs through all cases, so each combination of size, connectivity and mode
    // gets a different image, while the fixed seed repeats the sequence on every run.
    std::mt19937 random(41);
    struct Case {
        int h, w;
        int spread;  // values within -spread .. spread: a small spread gives zeros and equal magnitudes
    };
    const std::vector<Case> cases = {{1, 1, 2}, {1, 17, 2},  {19, 1, 2},  {2, 2, 1},   {2, 9, 2},   {3, 3, 1},
                                     {3, 4, 2}, {5, 10, 2},  {7, 33, 1},  {9, 31, 3},  {16, 64, 2}, {23, 77, 50}};
    for (const Case& k : cases)
        for (const Connected connected : {Connected::FourConnected, Connected::EightConnected})
            for (bool parallel : {false, true}) {
                // Declared inside the loop body, so the mode covers this one combination and ends
                // with it.
                korv_test::ParallelMode mode(parallel);
                NumImage<T> src(k.h, k.w);
                std::uniform_int_distribution<int> v(-k.spread, k.spread);
                for (std::int64_t i = 0; i < src.NrPixels(); ++i) src.GetFirstPixelPtr()[i] = static_cast<T>(v(random));
                NumImage<T> out(3, 3);  // a dest of another size is resized
                ZeroCrossings(src, out, connected);
                const std::vector<T> want = PlainCrossings(src, connected == Connected::EightConnected);
                // The size is checked first because the loop below indexes want by the pixels of
                // out.
                ASSERT_EQ(out.NrPixels(), static_cast<std::int64_t>(want.size()));
                // The unary plus turns char pixels into int, so a failure prints numbers rather
                // than characters.
                for (std::int64_t i = 0; i < out.NrPixels(); ++i)
                    ASSERT_EQ(+out.GetFirstPixelPtr()[i], +want[static_cast<std::size_t>(i)])
                        << k.h << "x" << k.w << (connected == Connected::EightConnected ? " eight" : " four")
                        << " parallel " << parallel << " at " << i;
            }
}


// Real pixels beyond whole numbers: signed zeros, NaN, infinities, the smallest subnormals and
// equal magnitudes of either sign, over rows around the vector widths.
template <class T>
class ZeroCrossingsRealTest : public ::testing::Test {};
using RealTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(ZeroCrossingsRealTest, RealTypes);

TYPED_TEST(ZeroCrossingsRealTest, SpecialValuesEqualTheScatterForm) {
    using T = TypeParam;
    using Limits = std::numeric_limits<T>;
    // The extremes catch sign tests done by a product: two denorm_min values multiply to 0 and max
    // times lowest to infinity. Infinities of either sign tie in magnitude and mark both ends; NaN
    // neither marks nor is marked.
    const T pool[] = {T(0),          -T(0),           T(1),           T(-1),          T(2.5),
                      T(-2.5),       Limits::denorm_min(), -Limits::denorm_min(), Limits::infinity(),
                      -Limits::infinity(), Limits::quiet_NaN(), Limits::max(),  Limits::lowest(), T(0.75)};
    std::mt19937 random(7);
    // Both bounds are included, hence the size less one.
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pool) - 1);
    for (auto [h, w] : {std::pair{1, 20}, {20, 1}, {2, 17}, {5, 15}, {6, 16}, {4, 17}, {7, 31}, {3, 33}, {9, 65}})
        for (const Connected connected : {Connected::FourConnected, Connected::EightConnected}) {
            NumImage<T> src(h, w), out;
            for (std::int64_t i = 0; i < src.NrPixels(); ++i) src.GetFirstPixelPtr()[i] = pool[pick(random)];
            ZeroCrossings(src, out, connected);
            const std::vector<T> want = PlainCrossings(src, connected == Connected::EightConnected);
            for (std::int64_t i = 0; i < out.NrPixels(); ++i)
                ASSERT_EQ(out.GetFirstPixelPtr()[i], want[static_cast<std::size_t>(i)])
                    << h << "x" << w << " at " << i << " value " << src.GetFirstPixelPtr()[i];
        }
}

}  // namespace
