// MinMaxPixel's vector loop against the plain first-wins loop, on every 8- and 16-bit value and
// on floating rows with NaN, infinities, signed zeros and denormals, on one thread and on all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <type_traits>
#include <utility>
#include <vector>

#include "ops/ordinal/min_max_pixel.h"
#include "tests/ops/parallel_mode.h"

using namespace QZ_Korvcore_V3;

namespace {

// The definition: a pixel replaces the running extreme only when strictly beyond it.
template <class T>
std::pair<T, T> Reference(const std::vector<T>& v) {
    T lo = std::numeric_limits<T>::max(), hi = std::numeric_limits<T>::lowest();
    for (T x : v) {
        if (x < lo) lo = x;
        if (x > hi) hi = x;
    }
    return {lo, hi};
}

template <class T>
bool SameBits(T a, T b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// On all threads too when `bothModes`: a parallel region per call is slow on a busy machine, so
// the many small rows run on one thread only. The parallel form runs shared by the team, and
// kept on the calling thread as a small loop is: its first piece and the rest, then (its pace
// known) the whole row in one range.
template <class T>
void Check(const std::vector<T>& v, bool bothModes = true) {
    OrdImage<T> img(1, static_cast<std::int32_t>(v.size()));
    std::memcpy(img.GetFirstPixelPtr(), v.data(), v.size() * sizeof(T));
    const auto [lo, hi] = Reference(v);
    enum class Mode { Serial, Shared, Kept };
    for (const Mode m : {Mode::Serial, Mode::Shared, Mode::Kept}) {
        if (m != Mode::Serial && !bothModes) break;
        korv_test::ParallelMode mode(m != Mode::Serial);
        if (m == Mode::Kept) SetSmallLoopLimit(std::int64_t{1} << 40);
        for (int run = 0; run < (m == Mode::Kept ? 2 : 1); ++run) {
            T min{}, max{};
            MinMaxPixel(img, min, max);
            EXPECT_TRUE(SameBits(min, lo)) << +min << " expected " << +lo << ", mode " << static_cast<int>(m);
            EXPECT_TRUE(SameBits(max, hi)) << +max << " expected " << +hi << ", mode " << static_cast<int>(m);
        }
    }
}

template <class T>
void CheckEveryValue() {
    std::vector<T> all;
    for (std::int64_t x = std::numeric_limits<T>::min(); x <= std::numeric_limits<T>::max(); ++x)
        all.push_back(static_cast<T>(x));
    std::mt19937 gen(11);
    for (int round = 0; round < 3; ++round) {
        Check(all);
        std::shuffle(all.begin(), all.end(), gen);
    }
    // Each value alone among copies of a middle value: it must be found wherever it stands.
    for (std::int64_t x = std::numeric_limits<T>::min(); x <= std::numeric_limits<T>::max(); x += sizeof(T) == 1 ? 1 : 97) {
        std::vector<T> v(1001, static_cast<T>(std::numeric_limits<T>::max() / 2));
        v[static_cast<std::size_t>(x & 1023) % v.size()] = static_cast<T>(x);
        Check(v, false);
    }
}

TEST(MinMaxKernel, EverySmallIntegerValue) {
    CheckEveryValue<unsigned char>();
    CheckEveryValue<char>();
    CheckEveryValue<short>();
}

TEST(MinMaxKernel, RandomInts) {
    std::mt19937 gen(2);
    std::uniform_int_distribution<int> any(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    std::vector<int> v(10007);
    for (int& x : v) x = any(gen);
    Check(v);
    v.push_back(std::numeric_limits<int>::min());
    v.insert(v.begin(), std::numeric_limits<int>::max());
    Check(v);
}

template <class T>
void CheckReals() {
    constexpr T inf = std::numeric_limits<T>::infinity(), nan = std::numeric_limits<T>::quiet_NaN();
    const T den = std::numeric_limits<T>::denorm_min();
    // Rows where the sign of a zero extreme depends on which zero comes first.
    const std::vector<std::vector<T>> rows = {
        {T(-0.0), 0, 1}, {0, T(-0.0), 1}, {1, 2, 0, T(-0.0)}, {-1, T(-0.0), 0}, {-1, 0, T(-0.0)},
        {nan, nan}, {nan, 3, nan, -inf}, {inf, nan, den, -den}, {std::numeric_limits<T>::max(), nan},
        {std::numeric_limits<T>::lowest()}, {T(-0.0)}, {den, T(-0.0), 0},
    };
    for (const auto& r : rows) Check(r);
    std::mt19937 gen(9);
    std::uniform_int_distribution<int> pick(0, 9);
    std::uniform_real_distribution<T> any(-1e6, 1e6);
    const T pool[] = {0, T(-0.0), nan, inf, -inf, den, -den, 1, -1};
    for (int round = 0; round < 200; ++round) {
        std::vector<T> v(1 + round * 13);
        for (T& x : v) x = pick(gen) < 5 ? pool[pick(gen) % 9] : (round % 3 == 0 ? std::abs(any(gen)) : any(gen));
        Check(v, round % 20 == 0);
    }
}

TEST(MinMaxKernel, RealsKeepNaNAndZeroRules) {
    CheckReals<float>();
    CheckReals<double>();
}

// Rows long enough for several pieces on all threads: the extremes in the first, a middle and
// the last piece, NaN everywhere in real rows, and zeros of both signs far apart.
template <class T>
void CheckLongRows() {
    const std::size_t n = 400009;
    const T mid = static_cast<T>(50), low = static_cast<T>(3), high = static_cast<T>(100);
    for (const auto& [at, other] : {std::pair<std::size_t, std::size_t>{0, n - 1}, {n - 1, 0}, {n / 2 + 17, 70001}}) {
        std::vector<T> v(n, mid);
        v[at] = low;
        v[other] = high;
        if constexpr (std::is_floating_point_v<T>) {
            for (std::size_t i = 5; i < n; i += 65537) v[i] = std::numeric_limits<T>::quiet_NaN();
        }
        Check(v);
    }
    if constexpr (std::is_floating_point_v<T>) {
        std::vector<T> v(n, T(1));
        v[300000] = T(-0.0);
        v[200000] = T(0);
        Check(v);  // the first zero is +0
        v[100] = T(-0.0);
        Check(v);
    }
}

TEST(MinMaxKernel, LongRowsOverSeveralPieces) {
    CheckLongRows<unsigned char>();
    CheckLongRows<short>();
    CheckLongRows<int>();
    CheckLongRows<float>();
    CheckLongRows<double>();
}

}  // namespace
