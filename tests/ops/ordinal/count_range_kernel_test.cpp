// CountPixelTs's vector loop against a plain count: every bound pair of the 8-bit types, many
// of the 16-bit types, and random and edge values of the wider ones, on one thread and on all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "core/image_classes.h"
#include "ops/ordinal/image_statistics.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;

namespace {

// The reference count. Both bounds are inclusive; a NaN pixel or bound makes a comparison false,
// and low > high matches nothing, so these cases need no branch of their own.
template <class T>
int PlainCount(const std::vector<T>& v, T low, T high) {
    int count = 0;
    for (T x : v)
        if (low <= x && x <= high) ++count;
    return count;
}

// Chooses the image class from the pixel type: IntImage for the integers, RealImage for float and
// double.
template <class T>
using Ord = std::conditional_t<std::is_integral_v<T>, IntImage<T>, RealImage<T>>;

// Copies the values into an image of one row, in which pixel i is element i of the vector.
template <class T>
Ord<T> OrdRow(const std::vector<T>& v) {
    Ord<T> img(1, static_cast<std::int32_t>(v.size()));
    std::copy(v.begin(), v.end(), img.GetFirstPixelPtr());
    return img;
}

// Every value of T, value x (x mod 7) + 1 times, shuffled; bounds every `step`-th pair.
template <class T>
void CheckEveryValue(std::int64_t step) {
    constexpr std::int64_t kMin = std::numeric_limits<T>::min(), kMax = std::numeric_limits<T>::max();
    std::vector<T> v;
    // The loop variable is 64 bits wide because a T could not pass its own maximum and the loop
    // would not end. Adding 7 before the second % makes the remainder positive: -1 gives 6, hence
    // 7 copies. Neighbouring values occur in different numbers, which makes a bound that is off by
    // one visible.
    for (std::int64_t x = kMin; x <= kMax; ++x)
        v.insert(v.end(), static_cast<std::size_t>(((x % 7) + 7) % 7 + 1), static_cast<T>(x));
    std::shuffle(v.begin(), v.end(), std::mt19937(5));
    // below[x - kMin]: the pixels below x, so a range's count is a difference.
    std::vector<std::int64_t> below(static_cast<std::size_t>(kMax - kMin + 2), 0);
    // Counted one slot up, so that after the running sum slot k holds the pixels below kMin + k.
    // The range lo to hi is then the slot above hi minus the slot of lo.
    for (T x : v) ++below[static_cast<std::size_t>(x - kMin + 1)];
    for (std::size_t i = 1; i < below.size(); ++i) below[i] += below[i - 1];
    const Ord<T> img = OrdRow(v);
    for (bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        // The parallel pass takes far fewer bounds: with step 1 an 8-bit type has 5 per side
        // instead of 256.
        const std::int64_t s = parallel ? step * 61 : step;
        for (std::int64_t lo = kMin; lo <= kMax; lo += s) {
            for (std::int64_t hi = kMin; hi <= kMax; hi += s) {
                const std::int64_t want = hi < lo ? 0 : below[hi - kMin + 1] - below[lo - kMin];
                const int got = CountPixelTs(img, static_cast<T>(lo), static_cast<T>(hi));
                if (got != want) {
                    ADD_FAILURE() << "[" << lo << ", " << hi << "]: " << got << ", expected " << want;
                    // Stops at the first mismatch, since a broken kernel could otherwise report
                    // tens of thousands of them.
                    return;
                }
            }
        }
    }
}

TEST(CountRangeKernel, SmallIntegerTypes) {
    CheckEveryValue<unsigned char>(1);
    CheckEveryValue<char>(1);
    // 257 divides 65535, so the bounds run from -32768 to exactly 32767 in 256 values.
    CheckEveryValue<short>(257);
}

template <class T>
void CheckRandom(const std::vector<T>& edges) {
    std::mt19937 random(6);
    std::vector<T> v(40000);
    if constexpr (std::is_integral_v<T>) {
        std::uniform_int_distribution<T> d(std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
        for (T& x : v) x = d(random) / (random() % 2 ? 1 : 65536);  // some values near 0
    } else {
        std::uniform_real_distribution<T> d(-100, 100);
        for (T& x : v) x = d(random);
    }
    // The edge values overwrite pixels 97 apart, so they sit among ordinary values and not side by
    // side.
    for (std::size_t i = 0; i < edges.size(); ++i) v[i * 97] = edges[i];
    const Ord<T> img = OrdRow(v);
    std::vector<T> bounds = edges;
    // Bounds drawn from the pixels themselves make sure that equality with a bound occurs.
    for (int k = 0; k < 20; ++k) bounds.push_back(v[random() % v.size()]);
    // The plain counts once, for both modes.
    std::vector<int> want;
    for (T lo : bounds)
        for (T hi : bounds) want.push_back(PlainCount(v, lo, hi));
    for (bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        std::size_t k = 0;
        // Walks the pairs in the same order as the loop that filled want, which is what keeps k in
        // step.
        for (T lo : bounds)
            for (T hi : bounds) ASSERT_EQ(CountPixelTs(img, lo, hi), want[k++]) << lo << " " << hi;
    }
}

TEST(CountRangeKernel, WiderTypesAndEdgeValues) {
    CheckRandom<int>({std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 0, -1, 1});
    constexpr float fnan = std::numeric_limits<float>::quiet_NaN(), finf = std::numeric_limits<float>::infinity();
    CheckRandom<float>({fnan, finf, -finf, 0.f, -0.f, std::numeric_limits<float>::denorm_min()});
    constexpr double dnan = std::numeric_limits<double>::quiet_NaN(), dinf = std::numeric_limits<double>::infinity();
    CheckRandom<double>({dnan, dinf, -dinf, 0.0, -0.0, std::numeric_limits<double>::lowest()});
}

}  // namespace
