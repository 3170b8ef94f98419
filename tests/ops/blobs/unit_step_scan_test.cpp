// The vector steps of the unit-step distance passes against the serial step they stand for, on
// rows crowded with the values where sums wrap (the type's maximum and its neighbours) and, in the
// signed types, negative ones: whatever the vectors leave, the serial step finishes, and the row
// must be the serial step's bit for bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "ops/blobs/unit_step_scan.h"

using namespace QZ_Korvcore_V3;

namespace {
template <class T>
class UnitStepScanTest : public ::testing::Test {};
using ScannedTypes = ::testing::Types<unsigned char, char, short>;
TYPED_TEST_SUITE(UnitStepScanTest, ScannedTypes);

template <class T>
T Inc(T a) {
    return static_cast<T>(static_cast<unsigned>(a) + 1u);
}
template <class T>
T Min(T a, T b) {
    return b < a ? b : a;
}

template <class T>
void SerialForward(T* row, const T* c, std::int32_t from, std::int32_t w) {
    for (std::int32_t x = from; x < w; ++x) row[x] = row[x] != 0 ? Inc(Min(row[x - 1], c[x])) : T(0);
}
template <class T>
void SerialBackward(T* row, const T* c, std::int32_t from) {
    for (std::int32_t x = from; x >= 0; --x) {
        const T candidate = Inc(Min(c[x], row[x + 1]));
        if (row[x] != 0 && candidate < row[x]) row[x] = candidate;
    }
}

// Mostly long runs of object pixels near the top of the type, some zeros, some anything.
template <class T>
std::vector<T> Row(std::mt19937& gen, std::int32_t w, int mode) {
    constexpr T kMax = std::numeric_limits<T>::max();
    std::vector<T> row(static_cast<std::size_t>(w));
    for (T& v : row) {
        const unsigned pick = gen() % 100;
        if (mode == 0) v = pick < 3 ? T(0) : static_cast<T>(gen() % 40 + 1);  // short distances
        else if (pick < 8) v = 0;
        else if (pick < 30) v = kMax;
        else if (pick < 40) v = static_cast<T>(kMax - 1);
        else v = static_cast<T>(gen());
    }
    return row;
}
}  // namespace

TYPED_TEST(UnitStepScanTest, VectorsAndSerialStepGiveTheSerialRow) {
    using T = TypeParam;
    std::mt19937 gen(5);
    int vectorised = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        const auto w = static_cast<std::int32_t>(2 + gen() % 150);
        const int mode = trial % 3;
        const std::vector<T> start = Row<T>(gen, w, mode), c = Row<T>(gen, w, mode);

        std::vector<T> expected = start, got = start;
        SerialForward(expected.data(), c.data(), 1, w);
        const std::int32_t left = unit_steps::ForwardVectors(got.data(), c.data(), 1, w);
        SerialForward(got.data(), c.data(), left, w);
        ASSERT_EQ(got, expected) << "forward, width " << w << " trial " << trial;
        vectorised += left > 1;

        expected = start, got = start;
        SerialBackward(expected.data(), c.data(), w - 2);
        const std::int32_t last = unit_steps::BackwardVectors(got.data(), c.data(), w - 2, -1);
        SerialBackward(got.data(), c.data(), last);
        ASSERT_EQ(got, expected) << "backward, width " << w << " trial " << trial;
        vectorised += last < w - 2;
    }
    EXPECT_GT(vectorised, 1000);  // the vectors did take part
}
