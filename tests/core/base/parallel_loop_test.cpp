#include "core/base/parallel_loop.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "core/base/thread_team.h"

using namespace QZ_Korvcore_V3;

namespace {
// Every loop shared with the team (no small-loop shortcut), at the given watch time and thread
// count; the settings are restored afterwards.
class SharedLoops : public ::testing::Test {
protected:
    SharedLoops() { SetSmallLoopLimit(0); }
    ~SharedLoops() override {
        SetSmallLoopLimit(savedLimit_);
        SetTeamWatchNanoseconds(savedWatch_);
        omp_set_num_threads(savedThreads_);
    }

    // How often each element of [0, n) was handed to the body.
    static std::vector<int> Visits(std::int64_t n, std::int64_t minPiece) {
        std::vector<std::atomic<int>> seen(static_cast<std::size_t>(n));
        ParallelRanges(true, n, minPiece, [&](std::int64_t begin, std::int64_t end) {
            for (std::int64_t i = begin; i < end; ++i) seen[static_cast<std::size_t>(i)].fetch_add(1);
        });
        std::vector<int> counts;
        for (auto& s : seen) counts.push_back(s.load());
        return counts;
    }

    std::int64_t savedLimit_ = SmallLoopLimit();
    std::int64_t savedWatch_ = TeamWatchNanoseconds();
    int savedThreads_ = omp_get_max_threads();
};
}  // namespace

// Each thread takes its own run of pieces and then the others' leftovers: whatever the thread
// count, the team's state (watching or asleep) and the piece sizes, every element once.
TEST_F(SharedLoops, EveryElementOnceAtEveryThreadCountAndWatchTime) {
    const int maxThreads = std::max(savedThreads_, 3);
    for (const std::int64_t watch : {std::int64_t{0}, std::int64_t{100000}}) {
        SetTeamWatchNanoseconds(watch);
        for (const int threads : {1, 2, 3, maxThreads}) {
            omp_set_num_threads(threads);
            for (const std::int64_t n : {1, 2, 7, 33, 1000, 100003}) {
                for (const std::int64_t minPiece : {1, 5, 400}) {
                    const std::vector<int> counts = Visits(n, minPiece);
                    for (std::int64_t i = 0; i < n; ++i)
                        ASSERT_EQ(counts[static_cast<std::size_t>(i)], 1)
                            << "element " << i << " of " << n << ", threads " << threads << ", minPiece " << minPiece
                            << ", watch " << watch;
                }
            }
        }
    }
}

// A piece that lasts long enough for every thread to join still finishes on all of them; a
// loop started while the team sleeps wakes it.
TEST_F(SharedLoops, TeamWakesFromSleepForTheNextLoop) {
    SetTeamWatchNanoseconds(0);
    omp_set_num_threads(std::max(savedThreads_, 2));
    for (int round = 0; round < 5; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const std::vector<int> counts = Visits(64, 1);
        for (int c : counts) ASSERT_EQ(c, 1) << "round " << round;
    }
}

// An idle team costs no processor time: after its watch time it sleeps.
TEST_F(SharedLoops, IdleTeamFallsAsleep) {
    omp_set_num_threads(std::max(savedThreads_, 2));
    SetTeamWatchNanoseconds(100000);
    Visits(1000, 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (TeamAwake() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(TeamAwake());
}
