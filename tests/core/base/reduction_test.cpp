/*
 * Checks that a reduction gives the same result at every thread count and that a parallel loop
 * runs each iteration once. ParallelReduce cuts the range into blocks whose borders depend on n
 * alone and merges their results from left to right, which keeps a floating-point sum equal to the
 * last bit. The tests change the OpenMP thread count, and the fixture puts it back.
 */
#include "core/base/reduction.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

using namespace QZ_Korvcore_V3;

namespace {
// The block boundaries in the order they were merged.
std::vector<std::int64_t> MergeOrder(bool parallel, std::int64_t n) {
    // Each block yields its two borders and the merge appends them, so a merge out of order shows
    // in the result.
    return ParallelReduce(
        parallel, n, std::vector<std::int64_t>{},
        [](std::int64_t begin, std::int64_t end) { return std::vector<std::int64_t>{begin, end}; },
        [](std::vector<std::int64_t> a, const std::vector<std::int64_t>& b) {
            a.insert(a.end(), b.begin(), b.end());
            return a;
        });
}

class ThreadCount : public ::testing::Test {
protected:
    ~ThreadCount() override { omp_set_num_threads(saved_); }
    int saved_ = omp_get_max_threads();
};
}  // namespace

TEST_F(ThreadCount, BlocksAreFixedAndMergedInOrder) {
    const std::int64_t b = kReductionBlock;
    struct Case { std::int64_t n; std::vector<std::int64_t> order; };
    // An empty range returns the initial value, and the last block may be short: b + 1 elements
    // make one full block and one of a single element.
    const Case cases[] = {
        {0, {}},
        {1, {0, 1}},
        {b, {0, b}},
        {b + 1, {0, b, b, b + 1}},
        {3 * b - 5, {0, b, b, 2 * b, 2 * b, 3 * b - 5}},
    };
    for (int threads : {1, 2, 3, 8}) {
        omp_set_num_threads(threads);
        for (const Case& c : cases)
            for (bool parallel : {false, true})
                EXPECT_EQ(MergeOrder(parallel, c.n), c.order) << "n " << c.n << " threads " << threads;
    }
}

TEST_F(ThreadCount, EveryPieceRunsOnceWhateverTheThreads) {
    // Also with several callers at once, when all but one find the team busy.
    constexpr std::int64_t n = 100003;
    for (int threads : {1, 2, 3, 8}) {
        omp_set_num_threads(threads);
        auto check = [] {
            std::vector<std::atomic<int>> hits(n);
            ParallelFor(true, n, [&](std::int64_t i) { hits[static_cast<std::size_t>(i)].fetch_add(1); });
            for (const auto& h : hits)
                if (h.load() != 1) return false;
            return true;
        };
        std::atomic<int> good{0};
        std::vector<std::thread> callers;
        for (int c = 0; c < 3; ++c)
            callers.emplace_back([&, threads] {
                // The setting belongs to the calling thread, so each new thread has to make it for
                // itself.
                omp_set_num_threads(threads);
                for (int r = 0; r < 5; ++r) good.fetch_add(check() ? 1 : 0);
            });
        for (auto& t : callers) t.join();
        // Three callers with five rounds each.
        EXPECT_EQ(good.load(), 15) << threads << " threads";
        EXPECT_TRUE(check());
    }
}

TEST_F(ThreadCount, RealSumIsTheSameOnEveryRunAndThreadCount) {
    // Three full blocks and a short one of 77.
    std::vector<double> values(3 * kReductionBlock + 77);
    std::uint64_t state = 12345;
    for (double& v : values) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift leaves 53 bits, which a double holds exactly, and the scaling gives about
        // -300000 to 700000. With mixed signs and sizes, the rounding depends on the order of the
        // additions.
        v = static_cast<double>(state >> 11) * 0x1.0p-53 * 1e6 - 3e5;
    }
    auto sum = [&](bool parallel) {
        return ParallelReduce(
            parallel, static_cast<std::int64_t>(values.size()), 0.0,
            [&](std::int64_t begin, std::int64_t end) {
                double s = 0.0;
                for (std::int64_t i = begin; i < end; ++i) s += values[static_cast<std::size_t>(i)];
                return s;
            },
            [](double a, double b) { return a + b; });
    };
    const double serial = sum(false);
    for (int threads : {1, 2, 3, 8}) {
        omp_set_num_threads(threads);
        // Compared exactly, without a tolerance, and repeated because the threads share the blocks
        // differently from run to run.
        for (int run = 0; run < 20; ++run) ASSERT_EQ(sum(true), serial) << threads << " threads";
    }
}
