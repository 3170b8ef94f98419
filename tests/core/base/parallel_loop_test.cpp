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

namespace {
// One loop (one body type, so one remembered pace) whose pieces last at least `pieceSleep`, and
// whose piece 0 may wait for piece 1 to start (at most ten seconds, so a broken loop fails
// instead of hanging). Returns how often each element ran; `met` tells whether piece 0 saw
// piece 1 start.
std::vector<int> PacedLoop(std::int64_t n, std::chrono::microseconds pieceSleep, bool waitForPiece1, bool* met) {
    std::vector<std::atomic<int>> seen(static_cast<std::size_t>(n));
    std::atomic<bool> secondStarted{false};
    bool sawSecond = false;
    ParallelRanges(true, n, [&](std::int64_t begin, std::int64_t end) {
        if (begin > 0) secondStarted.store(true);
        if (begin == 0 && waitForPiece1) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!secondStarted.load() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
            sawSecond = secondStarted.load();
        }
        std::this_thread::sleep_for(pieceSleep);
        for (std::int64_t i = begin; i < end; ++i) seen[static_cast<std::size_t>(i)].fetch_add(1);
    });
    if (met != nullptr) *met = sawSecond;
    std::vector<int> counts;
    for (auto& s : seen) counts.push_back(s.load());
    return counts;
}
}  // namespace

// A loop remembers its pace: a run after a slow one skips the lone first piece and shares its
// pieces at once, one after a fast one probes again; the pace changing from run to run loses no
// element.
TEST_F(SharedLoops, RememberedPaceKeepsEveryElementOnce) {
    SetSmallLoopLimit(savedLimit_);
    const int maxThreads = std::max(savedThreads_, 3);
    using std::chrono::microseconds;
    for (const int threads : {1, 2, 3, maxThreads}) {
        omp_set_num_threads(threads);
        for (const std::int64_t n : {1, 2, 7, 33, 1000}) {
            for (const microseconds sleep : {microseconds(300), microseconds(300), microseconds(0), microseconds(0),
                                             microseconds(300)}) {
                const std::vector<int> counts = PacedLoop(n, sleep, false, nullptr);
                for (std::int64_t i = 0; i < n; ++i)
                    ASSERT_EQ(counts[static_cast<std::size_t>(i)], 1)
                        << "element " << i << " of " << n << ", threads " << threads << ", sleep " << sleep.count();
            }
        }
    }
}

// Two pieces on two threads: once the loop is known to be slow, the second piece starts while
// the first runs, instead of after it (the first piece alone would make the loop serial).
TEST_F(SharedLoops, KnownSlowLoopSharesFromItsFirstPiece) {
    SetSmallLoopLimit(savedLimit_);
    omp_set_num_threads(2);
    PacedLoop(2, std::chrono::milliseconds(2), false, nullptr);  // learns: far above any limit
    bool met = false;
    const std::vector<int> counts = PacedLoop(2, std::chrono::milliseconds(2), true, &met);
    EXPECT_TRUE(met) << "piece 0 ran alone";
    EXPECT_EQ(counts, (std::vector<int>{1, 1}));
}
