// The vector step of the distance passes against the serial step it stands for, on rows crowded
// with the values where sums wrap (the type's maximum and its neighbours), with weights of every
// size and, in the signed types, negative values and weights: whatever the vectors leave, the
// serial step takes a vector's worth of pixels and the vectors go on after it; the row must be
// the serial step's bit for bit.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "tests/ops/blobs/step_scan_test.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <cstdint>
#include <limits>
#include <random>
#include <type_traits>
#include <vector>

#include "ops/blobs/step_scan-inl.h"

#ifndef KORV_TESTS_OPS_BLOBS_STEP_SCAN_SERIAL_
#define KORV_TESTS_OPS_BLOBS_STEP_SCAN_SERIAL_
namespace {
// The serial step over n pixels from `from` in direction Step: the smaller of the pixel's start
// and the pixel just written plus the weight, summed in the pixel type; a zero pixel stays zero.
template <int Step, class T>
void SerialStep(T* row, const T* start, std::int32_t from, std::int32_t n, T weight) {
    std::int32_t x = from;
    T prev = row[x - Step];
    for (std::int32_t i = 0; i < n; ++i, x += Step) {
        const T sum = static_cast<T>(static_cast<unsigned>(prev) + static_cast<unsigned>(weight));
        const T m = sum < start[x] ? sum : start[x];
        prev = row[x] != 0 ? m : T(0);
        row[x] = prev;
    }
}

}  // namespace
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::step_scan_test::HWY_NAMESPACE {

// The step at the target the process chose; returns how many vectors of starts it took.
template <int Step, class T>
int StepRowVectors(T* row, const T* start, std::int32_t from, std::int32_t n, T weight) {
    using S = step_scan::HWY_NAMESPACE::Scan<T>;
    int vectors = 0;
    step_scan::HWY_NAMESPACE::StepRow<Step>(
        row, from, n, weight,
        [&](std::int32_t x0) __attribute__((always_inline)) {
            ++vectors;
            return S::Load(start + x0);
        },
        [&](std::int32_t x, std::int32_t k) { SerialStep<Step>(row, start, x, k, weight); });
    return vectors;
}

}  // namespace QZ_Korvcore_V3::step_scan_test::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include <gtest/gtest.h>

#include "simd/dispatch.h"

using namespace QZ_Korvcore_V3;

namespace {
template <class T>
class StepScanTest : public ::testing::Test {};
using ScannedTypes = ::testing::Types<unsigned char, char, short, int>;
TYPED_TEST_SUITE(StepScanTest, ScannedTypes);

// Mostly values near the top of the type, some zeros, some anything; or short distances.
template <class T>
T Value(std::mt19937& gen, int mode) {
    constexpr T kMax = std::numeric_limits<T>::max();
    const unsigned pick = gen() % 100;
    if (mode == 0) return pick < 3 ? T(0) : static_cast<T>(gen() % 40 + 1);
    if (pick < 8) return 0;
    if (pick < 30) return kMax;
    if (pick < 40) return static_cast<T>(kMax - 1);
    return static_cast<T>(gen());
}

template <int Step, class T>
void Check(std::mt19937& gen, int mode, int& vectorised) {
    const auto n = static_cast<std::int32_t>(1 + gen() % 150);
    // The pixels of the step and one outside it at either end.
    std::vector<T> pixels(static_cast<std::size_t>(n) + 2), start(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = Value<T>(gen, mode);
        start[i] = pixels[i] == 0 ? T(0) : Value<T>(gen, mode);
    }
    const T weight = mode == 0 ? static_cast<T>(1 + gen() % 12) : Value<T>(gen, mode % 2);
    const std::int32_t from = Step > 0 ? 1 : n;

    std::vector<T> expected = pixels, got = pixels;
    SerialStep<Step>(expected.data(), start.data(), from, n, weight);
    const int vectors =
        KORV_DISPATCH_IN(step_scan_test::, StepRowVectors<Step, T>)(got.data(), start.data(), from, n, weight);
    ASSERT_EQ(got, expected) << (Step > 0 ? "forward" : "backward") << ", " << n << " pixels, weight " << +weight;
    vectorised += vectors;
}
}  // namespace

TYPED_TEST(StepScanTest, VectorsAndSerialStepGiveTheSerialRow) {
    std::mt19937 gen(5);
    int vectorised = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        Check<1, TypeParam>(gen, trial % 3, vectorised);
        Check<-1, TypeParam>(gen, trial % 3, vectorised);
    }
    EXPECT_GT(vectorised, 10000);  // the vectors did take part
}
#endif
