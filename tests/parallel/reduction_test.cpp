#include "parallel/reduction.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/parallel/test_clock.h"

using namespace QZ_Korvcore_V3;

namespace {
// The block boundaries in the order they were merged.
std::vector<std::int64_t> MergeOrder(bool parallel, std::int64_t n) {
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
    const Case cases[] = {
        {0, {}},
        {1, {0, 1}},
        {b, {0, b}},
        {b + 1, {0, b, b, b + 1}},
        {3 * b - 5, {0, b, b, 2 * b, 2 * b, 3 * b - 5}},
    };
    // More blocks than the partials kept on the stack.
    std::vector<std::int64_t> many;
    for (std::int64_t k = 0; k < 100; ++k) many.insert(many.end(), {k * b, std::min((k + 1) * b, 99 * b + 7)});
    for (int threads : {1, 2, 3, 8}) {
        omp_set_num_threads(threads);
        for (const Case& c : cases)
            for (bool parallel : {false, true})
                EXPECT_EQ(MergeOrder(parallel, c.n), c.order) << "n " << c.n << " threads " << threads;
        EXPECT_EQ(MergeOrder(true, 99 * b + 7), many) << "threads " << threads;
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
                omp_set_num_threads(threads);
                for (int r = 0; r < 5; ++r) good.fetch_add(check() ? 1 : 0);
            });
        for (auto& t : callers) t.join();
        EXPECT_EQ(good.load(), 15) << threads << " threads";
        EXPECT_TRUE(check());
    }
}

TEST_F(ThreadCount, RealSumIsTheSameOnEveryRunAndThreadCount) {
    std::vector<double> values(3 * kReductionBlock + 77);
    std::uint64_t state = 12345;
    for (double& v : values) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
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
        for (int run = 0; run < 20; ++run) ASSERT_EQ(sum(true), serial) << threads << " threads";
    }
}

namespace {
using Ranges = std::vector<std::pair<std::int64_t, std::int64_t>>;

// The ranges a combination over [0, n) was cut into, in merge order.
Ranges CombinedRanges(bool parallel, std::int64_t n, std::int64_t minPiece) {
    return ParallelCombine(
        parallel, n, minPiece, Ranges{},
        [](std::int64_t begin, std::int64_t end) {
            korv_test::Advance(end - begin);  // a nanosecond an element on the loops' clock
            return Ranges{{begin, end}};
        },
        [](Ranges a, const Ranges& b) {
            a.insert(a.end(), b.begin(), b.end());
            return a;
        });
}

// The ranges follow each other from 0 to n, each but the last of at least minPiece elements.
void ExpectCut(const Ranges& ranges, std::int64_t n, std::int64_t minPiece, const std::string& what) {
    std::int64_t next = 0;
    for (const auto& [begin, end] : ranges) {
        EXPECT_EQ(begin, next) << what;
        EXPECT_TRUE(end > begin && (end == n || end - begin >= minPiece)) << what << ": " << begin << ".." << end;
        next = end;
    }
    EXPECT_EQ(next, n) << what;
}
}  // namespace

// A combination is one range on one thread; on the team, ranges of at least minPiece elements
// merged in order; a loop the calling thread keeps takes at most its first piece and the rest,
// and once its pace shows it small, one range.
TEST_F(ThreadCount, CombinationCutsFewRanges) {
    const std::int64_t saved = SmallLoopLimit();
    for (const std::int64_t n : {std::int64_t{1}, std::int64_t{5000}, std::int64_t{100003}}) {
        EXPECT_EQ(CombinedRanges(false, n, 1000), (Ranges{{0, n}}));
        for (int threads : {1, 2, 3, 8}) {
            omp_set_num_threads(threads);
            const std::string what = "n " + std::to_string(n) + " threads " + std::to_string(threads);
            SetSmallLoopLimit(0);
            ExpectCut(CombinedRanges(true, n, 1000), n, 1000, what + " shared");
            SetSmallLoopLimit(std::int64_t{1} << 40);
            const auto kept = CombinedRanges(true, n, 1000);
            ExpectCut(kept, n, 1000, what + " kept");
            EXPECT_LE(kept.size(), 2u) << what;
            EXPECT_EQ(CombinedRanges(true, n, 1000), (Ranges{{0, n}}))
                << what;
        }
    }
    EXPECT_TRUE(CombinedRanges(true, 0, 1000).empty());
    SetSmallLoopLimit(saved);
}

// An error in a range comes out of the combination, on the team and on the calling thread.
TEST_F(ThreadCount, CombinationRethrowsARangeError) {
    const std::int64_t saved = SmallLoopLimit();
    omp_set_num_threads(3);
    for (const std::int64_t limit : {std::int64_t{0}, std::int64_t{1} << 40}) {
        SetSmallLoopLimit(limit);
        auto fails = [] {
            return ParallelCombine(
                true, 100000, 1000, 0,
                [](std::int64_t begin, std::int64_t end) {
                    if (begin <= 77777 && 77777 < end) throw Error("[Combine]range failed");
                    return 1;
                },
                [](int a, int b) { return a + b; });
        };
        try {
            fails();
            ADD_FAILURE() << "no error, limit " << limit;
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "[Combine]range failed");
        }
        EXPECT_FALSE(DeferredErrorPending());
    }
    SetSmallLoopLimit(saved);
}
