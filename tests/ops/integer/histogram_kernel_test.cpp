// The histogram counters against a plain count: every value of the 8- and 16-bit types, masks
// that select some pixels, random 32-bit rows, and CalcHistogram0's window, on one thread and on
// all. Bins and ranges bit-identical.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "ops/integer/histogram_calculation.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;
using korv_test::RowOf;

namespace {

// Bins over the image's min .. max counting the selected pixels; trimmed when masked.
template <class T>
Histogram Reference(const std::vector<T>& v, const std::vector<T>* mask) {
    const std::int32_t lo = *std::min_element(v.begin(), v.end()), hi = *std::max_element(v.begin(), v.end());
    Histogram h(lo, hi, HistogramFrequency);
    for (std::size_t i = 0; i < v.size(); ++i)
        if (mask == nullptr || (*mask)[i] == 1) h.bins[static_cast<std::size_t>(v[i] - lo)] += 1.0;
    if (mask == nullptr) return h;
    std::size_t first = 0, last = h.bins.size() - 1;
    while (first < last && h.bins[first] == 0.0) ++first;
    while (last > first && h.bins[last] == 0.0) --last;
    Histogram t(lo + static_cast<std::int32_t>(first), lo + static_cast<std::int32_t>(last), HistogramFrequency);
    std::copy(h.bins.begin() + first, h.bins.begin() + last + 1, t.bins.begin());
    return t;
}

void ExpectSame(const Histogram& got, const Histogram& want) {
    EXPECT_EQ(got.min, want.min);
    EXPECT_EQ(got.max, want.max);
    EXPECT_FALSE(got != want);
}

template <class T>
void Check(const std::vector<T>& v, const std::vector<T>& mask) {
    const IntImage<T> img = RowOf<IntImage>(v), m = RowOf<IntImage>(mask);
    const Histogram plain = Reference<T>(v, nullptr), masked = Reference(v, &mask);
    for (bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        ExpectSame(CalcHistogram(img, HistogramFrequency), plain);
        ExpectSame(CalcHistogram(img, m, HistogramFrequency), masked);
        // CalcHistogram0 counts 0 .. hisSize - 1 only.
        for (int hisSize : {1, 100, 256, 40000, 70000}) {
            std::vector<int> got(static_cast<std::size_t>(hisSize), -5), want(static_cast<std::size_t>(hisSize), 0);
            for (T x : v)
                if (x >= 0 && x < hisSize) ++want[static_cast<std::size_t>(x)];
            CalcHistogram0(img, hisSize, got.data());
            EXPECT_EQ(got, want) << "hisSize " << hisSize;
        }
    }
}

template <class T>
void CheckEveryValue() {
    std::vector<T> v;
    for (std::int64_t x = std::numeric_limits<T>::min(); x <= std::numeric_limits<T>::max(); ++x)
        v.insert(v.end(), static_cast<std::size_t>(x & 3) + 1, static_cast<T>(x));
    std::mt19937 gen(6);
    std::shuffle(v.begin(), v.end(), gen);
    std::vector<T> mask(v.size());
    std::uniform_int_distribution<int> pick(0, 3);
    for (T& k : mask) k = static_cast<T>(pick(gen) == 0 ? 2 : 1);  // 2 is not selected
    Check(v, mask);
    // A narrow range inside the type, and a mask that selects nothing but one value.
    std::vector<T> narrow(5000);
    for (std::size_t i = 0; i < narrow.size(); ++i) narrow[i] = static_cast<T>(10 + (i * 7) % 30);
    std::vector<T> one(narrow.size(), 0);
    one[77] = 1;
    Check(narrow, one);
}

TEST(HistogramKernel, EverySmallIntegerValue) {
    CheckEveryValue<unsigned char>();
    CheckEveryValue<char>();
    CheckEveryValue<short>();
}

TEST(HistogramKernel, RandomInts) {
    std::mt19937 gen(8);
    std::uniform_int_distribution<int> near(-3000, 90000);
    std::vector<int> v(20011);
    for (int& x : v) x = near(gen);
    std::vector<int> mask(v.size());
    for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = (i % 3 == 0) ? 1 : 0;
    Check(v, mask);
}

// Images large enough that every thread counts into tables of its own: narrow and wide ranges,
// and 16-bit images with enough pixels to be counted over the whole type.
template <class T>
void CheckLargeRandom(std::size_t pixels, int low, int high, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> value(low, high), pick(0, 2);
    std::vector<T> v(pixels), mask(pixels);
    for (T& x : v) x = static_cast<T>(value(gen));
    for (T& m : mask) m = static_cast<T>(pick(gen));
    Check(v, mask);
}

TEST(HistogramKernel, LargeImagesOnSeveralTables) {
    CheckLargeRandom<unsigned char>(300007, 0, 255, 1);
    CheckLargeRandom<char>(100003, -128, -100, 2);
    CheckLargeRandom<short>(200003, 100, 4195, 3);
    CheckLargeRandom<short>(16 * 65536 + 5, -32768, 32767, 4);
    CheckLargeRandom<short>(16 * 65536 + 5, -7, 9, 5);
    CheckLargeRandom<int>(400009, -70000, 70000, 6);
}

// 8-bit images large enough to be counted a pair of pixels at a time: just below, at and above
// the size where that starts, one and several tables, an odd last pixel; values that change at
// every pixel, and runs of one value (equal pairs in a row) that touch both ends of the type.
template <class T>
void CheckBytePairs(std::size_t pixels, bool runs, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> value(std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
    std::uniform_int_distribution<int> length(1, 300), pick(0, 2);
    std::vector<T> v(pixels), mask(pixels);
    for (std::size_t i = 0; i < pixels;) {
        const T x = static_cast<T>(value(gen));
        for (std::size_t k = runs ? static_cast<std::size_t>(length(gen)) : 1; k > 0 && i < pixels; --k) v[i++] = x;
    }
    v.front() = std::numeric_limits<T>::max();
    v.back() = std::numeric_limits<T>::min();
    for (T& m : mask) m = static_cast<T>(pick(gen));
    Check(v, mask);
}

TEST(HistogramKernel, BytesCountedInPairs) {
    const struct {
        std::size_t pixels;
        bool runs;
    } cases[] = {{65535, false}, {65536, true}, {65537, false}, {262147, true}, {1048583, false}, {2 * 1048576 + 9, true}};
    unsigned seed = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixels << " pixels" << (c.runs ? ", runs" : ""));
        CheckBytePairs<unsigned char>(c.pixels, c.runs, ++seed);
        CheckBytePairs<char>(c.pixels, !c.runs, ++seed);
    }
}

TEST(HistogramKernel, NothingSelectedLeavesOneEmptyBinAtTheMaximum) {
    const std::vector<unsigned char> v = {4, 9, 200, 7};
    const std::vector<unsigned char> none(v.size(), 0);
    const Histogram h = CalcHistogram(RowOf<IntImage>(v), RowOf<IntImage>(none), HistogramFrequency);
    EXPECT_EQ(h.min, 200);
    EXPECT_EQ(h.max, 200);
    EXPECT_EQ(h.bins, std::vector<double>{0.0});
}

}  // namespace
