// The integer and real division kernels against a plain scalar reference: every value and every
// divisor of the 8- and 16-bit types, random values (with the edge values) of the others, on one
// thread and on all threads. Bit-identical.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <type_traits>
#include <vector>

#include "core/image_classes.h"
#include "core/image_operators.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;
using korv_test::RowOf;

namespace {

// What one element becomes, written as plainly as possible.
template <class T>
T ReferenceQuotient(T x, T y) {
    if (y == 0) return 0;
    if (std::is_signed_v<T> && y == static_cast<T>(-1)) return static_cast<T>(0u - static_cast<std::uint32_t>(x));
    return static_cast<T>(static_cast<int>(x) / static_cast<int>(y));
}
template <class T>
T ReferenceRemainder(T x, T y) {
    if (y == 0) return 0;
    if (std::is_signed_v<T> && y == static_cast<T>(-1)) return 0;
    return static_cast<T>(static_cast<int>(x) % static_cast<int>(y));
}

template <class T>
std::vector<T> EveryValue() {
    std::vector<T> v;
    for (std::int64_t x = std::numeric_limits<T>::min(); x <= std::numeric_limits<T>::max(); ++x)
        v.push_back(static_cast<T>(x));
    return v;
}

// Random 32-bit values with the edges among them.
std::vector<int> SomeInts(std::size_t n) {
    std::vector<int> v = {0, 1, -1, 2, -2, 3, 7, -7, 1 << 30, -(1 << 30), std::numeric_limits<int>::min(),
                          std::numeric_limits<int>::min() + 1, std::numeric_limits<int>::max(),
                          std::numeric_limits<int>::max() - 1, 65536, -65536, 46341, -46341};
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> any(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    std::uniform_int_distribution<int> small(-1000, 1000);
    while (v.size() < n) v.push_back(v.size() % 2 ? any(gen) : small(gen));
    return v;
}

template <class T>
std::vector<T> PixelsOf(const NumImage<T>& img) {
    return std::vector<T>(img.GetFirstPixelPtr(), img.GetFirstPixelPtr() + img.NrPixels());
}

// Every divisor d: the image of `values` divided (or its remainder taken) by the value d.
template <class T>
void CheckByValue(const std::vector<T>& values, const std::vector<T>& divisors) {
    for (T d : divisors) {
        if (d == 0) continue;
        IntImage<T> q = RowOf<IntImage>(values), r = RowOf<IntImage>(values);
        q /= d;
        r %= d;
        const T* qp = q.GetFirstPixelPtr();
        const T* rp = r.GetFirstPixelPtr();
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (qp[i] != ReferenceQuotient(values[i], d) || rp[i] != ReferenceRemainder(values[i], d)) {
                ADD_FAILURE() << +values[i] << " by " << +d << ": " << +qp[i] << " rem " << +rp[i];
                return;
            }
        }
    }
}

// The values as an image of `height` rows.
template <class T>
IntImage<T> ImageOf(const std::vector<T>& values, std::int32_t height) {
    IntImage<T> img(height, static_cast<std::int32_t>(values.size()) / height);
    std::memcpy(img.GetFirstPixelPtr(), values.data(), values.size() * sizeof(T));
    return img;
}

// Pixel i of `values` divided by pixel i of `divisors` (both the same length, `height` rows).
template <class T>
void CheckByImage(const std::vector<T>& values, const std::vector<T>& divisors, std::int32_t height = 1) {
    IntImage<T> q = ImageOf(values, height), r = ImageOf(values, height);
    const IntImage<T> by = ImageOf(divisors, height);
    bool anyZero = false;
    for (T d : divisors) anyZero = anyZero || d == 0;
    if (anyZero) {
        EXPECT_THROW(q /= by, QZ_Korvcore_V3::Error);
        EXPECT_THROW(r %= by, QZ_Korvcore_V3::Error);
    } else {
        q /= by;
        r %= by;
    }
    const T* qp = q.GetFirstPixelPtr();
    const T* rp = r.GetFirstPixelPtr();
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (qp[i] != ReferenceQuotient(values[i], divisors[i]) || rp[i] != ReferenceRemainder(values[i], divisors[i])) {
            ADD_FAILURE() << +values[i] << " by " << +divisors[i] << ": " << +qp[i] << " rem " << +rp[i];
            return;
        }
    }
}

template <class T>
class SmallIntegerDivision : public ::testing::Test {};
using SmallIntegerTypes = ::testing::Types<unsigned char, char, short>;
TYPED_TEST_SUITE(SmallIntegerDivision, SmallIntegerTypes);

// Every 8-bit pair. For 16 bits, every divisor against a spread of values with the edges, and
// every value against a spread of divisors with the edges (all 2^32 pairs take minutes at -O0).
template <class T>
std::vector<T> Spread(int stride) {
    std::vector<T> v;
    for (std::int64_t x = std::numeric_limits<T>::min(); x <= std::numeric_limits<T>::max(); ++x) {
        const bool edge = x - std::numeric_limits<T>::min() < 4 || std::numeric_limits<T>::max() - x < 4 || (x > -5 && x < 5);
        if (edge || x % stride == 0) v.push_back(static_cast<T>(x));
    }
    return v;
}

TYPED_TEST(SmallIntegerDivision, EveryValueByEveryDivisorValue) {
    using T = TypeParam;
    const std::vector<T> all = EveryValue<T>();
    korv_test::ParallelMode mode(false);
    if constexpr (sizeof(T) == 1) {
        CheckByValue(all, all);
    } else {
        CheckByValue(Spread<T>(61), all);
        CheckByValue(all, Spread<T>(67));
    }
}

TYPED_TEST(SmallIntegerDivision, EveryValueByEveryDivisorImage) {
    using T = TypeParam;
    const std::vector<T> all = EveryValue<T>();
    korv_test::ParallelMode mode(false);
    // The divisor image is the value row turned by k places: every pair for 8 bits.
    const std::size_t turns = sizeof(T) == 1 ? all.size() : 257;
    for (std::size_t k = 0; k < turns; ++k) {
        std::vector<T> divisors(all.size());
        const std::size_t step = sizeof(T) == 1 ? k : k * 255;  // 16-bit: 257 offsets spread over the row
        for (std::size_t i = 0; i < all.size(); ++i) divisors[i] = all[(i + step) % all.size()];
        CheckByImage(all, divisors);
        if (::testing::Test::HasFailure()) return;
    }
}

TEST(IntDivision, RandomValuesByValueAndByImage) {
    const std::vector<int> values = SomeInts(4096);
    const std::vector<int> divisors = SomeInts(300);
    for (bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        // On all threads a few divisors are enough: the lanes are the same, only split.
        CheckByValue(values, parallel ? std::vector<int>(divisors.begin(), divisors.begin() + 20) : divisors);
        // A row that ends inside a vector: its last pixels follow the whole vectors.
        CheckByValue(std::vector<int>(values.begin(), values.begin() + 4093), std::vector<int>{7, -3, 1, -1, 46341});
        std::vector<int> perPixel(values.size());
        for (std::size_t i = 0; i < values.size(); ++i) perPixel[i] = divisors[(i * 7) % divisors.size()];
        CheckByImage(values, perPixel);
        std::vector<int> noZero = perPixel;
        for (int& d : noZero) d = d == 0 ? 3 : d;
        CheckByImage(values, noZero);
    }
}

// Long runs of dividends inside float's exact range (|x| < 2^24, its edges included) and runs
// where one dividend lies just outside it, against divisors of every size: both division paths
// and the switch between them. The outside pairs divide exactly, where a dividend rounded to
// float would give one less.
TEST(IntDivision, DividendsAroundTheFloatRangeByImage) {
    constexpr int kEdge = (1 << 24) - 1;
    const std::vector<int> inside = {0, 1, -1, 5, -5, 1000, -1000, kEdge, -kEdge, kEdge - 1, -(kEdge - 1), 12345678};
    const std::vector<std::pair<int, int>> outside = {
        {(1 << 24) + 1, 97}, {-((1 << 24) + 1), 97}, {(1 << 25) + 1, 3}, {-((1 << 25) + 1), -3},
        {std::numeric_limits<int>::min(), 7}, {std::numeric_limits<int>::max(), -1}};
    const std::vector<int> divisors = SomeInts(997);
    std::vector<int> values, by;
    for (std::size_t run = 0; run < 2 * outside.size(); ++run) {
        for (std::size_t i = 0; i < 3000; ++i) {
            values.push_back(inside[(i * 7 + run) % inside.size()]);
            const int d = divisors[(i + run * 31) % divisors.size()];
            by.push_back(i % 5 == 1 ? d % 30 : d);  // small divisors give large quotients
        }
        if (run % 2 == 1) std::tie(values[values.size() - 1500], by[by.size() - 1500]) = outside[run / 2];
    }
    for (bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        CheckByImage(values, by);
        std::vector<int> noZero = by;
        for (int& d : noZero) d = d == 0 ? -3 : d;
        CheckByImage(values, noZero);
    }
}

template <class T>
class IntegerDivisionShapes : public ::testing::Test {};
using IntegerTypes = ::testing::Types<unsigned char, char, short, int>;
TYPED_TEST_SUITE(IntegerDivisionShapes, IntegerTypes);

// Images of many shapes, on one thread and on all: the vector runs start where the target's
// pixels reach a 64-byte line, so each piece has a head, whole vectors and a tail of its own.
// Zero divisors and -1 among random ones.
TYPED_TEST(IntegerDivisionShapes, ByImageOfEveryShape) {
    using T = TypeParam;
    std::mt19937 gen(13);
    std::uniform_int_distribution<int> any(std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
    const std::pair<int, int> shapes[] = {{1, 1}, {1, 31}, {1, 33}, {3, 65}, {7, 61}, {37, 129}, {256, 257}};
    for (const auto& [h, w] : shapes) {
        std::vector<T> values(static_cast<std::size_t>(h * w)), divisors(values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            values[i] = static_cast<T>(any(gen));
            divisors[i] = i % 97 == 3 ? T(0) : i % 89 == 5 ? static_cast<T>(-1) : static_cast<T>(any(gen));
        }
        for (bool parallel : {false, true}) {
            SCOPED_TRACE(std::to_string(h) + " x " + std::to_string(w) + (parallel ? " on all threads" : ""));
            korv_test::ParallelMode mode(parallel);
            CheckByImage(values, divisors, h);
        }
    }
}

TEST(SmallIntegerDivisionParallel, ShortByValueOnAllThreads) {
    const std::vector<short> all = EveryValue<short>();
    korv_test::ParallelMode mode(true);
    CheckByValue(all, std::vector<short>{-32768, -32767, -255, -7, -2, -1, 1, 2, 3, 10, 255, 256, 32767});
}

// Reals by an image: a zero divisor (either sign) gives +0 and the error; NaN is no zero.
template <class T>
void CheckRealByImage() {
    constexpr T inf = std::numeric_limits<T>::infinity(), nan = std::numeric_limits<T>::quiet_NaN();
    const T den = std::numeric_limits<T>::denorm_min(), big = std::numeric_limits<T>::max();
    const std::vector<T> edge = {0, T(-0.0), 1, -1, 3, T(0.1), inf, -inf, nan, den, -den, big, -big, T(1e-30)};
    std::vector<T> values, divisors;
    for (T a : edge)
        for (T b : edge) values.push_back(a), divisors.push_back(b);
    for (bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        RealImage<T> q(1, static_cast<std::int32_t>(values.size()));
        RealImage<T> by(1, static_cast<std::int32_t>(values.size()));
        std::memcpy(q.GetFirstPixelPtr(), values.data(), values.size() * sizeof(T));
        std::memcpy(by.GetFirstPixelPtr(), divisors.data(), values.size() * sizeof(T));
        EXPECT_THROW(q /= by, QZ_Korvcore_V3::Error);
        for (std::size_t i = 0; i < values.size(); ++i) {
            const T expected = divisors[i] == 0 ? T(0) : values[i] / divisors[i];
            const T got = q.GetFirstPixelPtr()[i];
            EXPECT_EQ(std::memcmp(&got, &expected, sizeof(T)), 0) << values[i] << " / " << divisors[i] << " = " << got;
        }
    }
}

TEST(RealDivision, ByImageBitIdentical) {
    CheckRealByImage<float>();
    CheckRealByImage<double>();
}

// Images of many shapes: the vector runs start where the target's pixels reach a 64-byte line,
// so each piece has a head, whole vectors and a tail of its own, one pixel up to many rows.
template <class T>
void CheckRealShapes() {
    std::mt19937 gen(11);
    std::uniform_real_distribution<T> any(T(-1000), T(1000));
    const std::pair<int, int> shapes[] = {{1, 1}, {1, 15}, {1, 17}, {3, 33}, {7, 61}, {37, 129}, {256, 257}};
    for (const auto& [h, w] : shapes) {
        RealImage<T> q(h, w), by(h, w);
        const std::int64_t n = q.NrPixels();
        std::vector<T> values(static_cast<std::size_t>(n)), divisors(values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            values[i] = any(gen);
            divisors[i] = i % 97 == 3 ? T(-0.0) : i % 89 == 5 ? T(0) : any(gen);
        }
        divisors.back() = T(0.5);  // a shape whose only pixel has a zero divisor would throw
        for (bool parallel : {false, true}) {
            korv_test::ParallelMode mode(parallel);
            std::memcpy(q.GetFirstPixelPtr(), values.data(), values.size() * sizeof(T));
            std::memcpy(by.GetFirstPixelPtr(), divisors.data(), values.size() * sizeof(T));
            const bool anyZero = std::find(divisors.begin(), divisors.end(), T(0)) != divisors.end();
            if (anyZero) EXPECT_THROW(q /= by, QZ_Korvcore_V3::Error) << h << " x " << w;
            else EXPECT_NO_THROW(q /= by) << h << " x " << w;
            for (std::size_t i = 0; i < values.size(); ++i) {
                const T expected = divisors[i] == 0 ? T(0) : values[i] / divisors[i];
                const T got = q.GetFirstPixelPtr()[i];
                if (std::memcmp(&got, &expected, sizeof(T)) != 0) {
                    ADD_FAILURE() << h << " x " << w << " pixel " << i << ": " << values[i] << " / " << divisors[i]
                                  << " = " << got;
                    break;
                }
            }
        }
    }
}

TEST(RealDivision, ByImageOfEveryShape) {
    CheckRealShapes<float>();
    CheckRealShapes<double>();
}

}  // namespace

// An image of more than 2^20 elements (its division streams from memory in narrower vectors):
// dividends inside and outside float's exact range, a zero and -1 among the divisors.
TEST(IntDivision, LargeImagesByImage) {
    const std::vector<int> some = SomeInts(5000);
    std::vector<int> values((1 << 20) + 77), by(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Mostly pixel-sized dividends, now and then a wide one.
        values[i] = i % 4099 == 5 ? some[i % some.size()] : static_cast<int>(i % 2001) - 1000;
        by[i] = some[(i * 13) % some.size()] % (i % 3 == 0 ? 50 : 70000);
    }
    by[12345] = -1;
    for (bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        CheckByImage(values, by);
    }
}
