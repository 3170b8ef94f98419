#include "parallel/parallel_loop.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <atomic>
#include <cstdint>
#include <new>
#include <thread>
#include <vector>

#include "parallel/loop_pace.h"
#include "parallel/piece_lists.h"
#include "parallel/team_asleep.h"
#include "parallel/thread_team.h"
#include "tests/parallel/test_clock.h"

using namespace QZ_Korvcore_V3;

namespace {
struct RecordingPieces;

using korv_test::Advance;

// Yields until done() holds, a bounded number of times (a broken loop fails instead of hanging).
template <class Done>
bool Eventually(Done done) {
    for (long i = 0; i < 20000000; ++i) {
        if (done()) return true;
        std::this_thread::yield();
    }
    return false;
}

// The team watching (every thread, or with anyWatching one of them) or asleep, as asked: a team
// to fall asleep sees its watch time pass on the clock.
bool TeamBecomes(bool awake, bool anyWatching = false) {
    return Eventually([&] {
        if (!awake) Advance(100 * std::max<std::int64_t>(TeamWatchNanoseconds(), 100000));
        return TeamAwake(anyWatching) == awake;
    });
}

// The whole team made and asleep, and no thread still on its way from an earlier wake-up (which
// would watch again as the next loop reads the team): given work first, so it is made whatever
// the watch time, then its watch time passes on the clock until every thread sleeps on the last
// wake-up.
bool TeamSettlesAsleep() {
    RunWithHelpers(omp_get_max_threads() - 1, [](void*, int) noexcept {}, nullptr);
    return Eventually([] {
        Advance(100 * std::max<std::int64_t>(TeamWatchNanoseconds(), 100000));
        return TeamAsleep();
    });
}

// Every loop shared with the team (no small-loop shortcut), at the given watch time and thread
// count, on the tests' clock; the settings are restored afterwards. The loop of RecordingPieces
// (below) keeps one pace for the whole program: each test starts it anew, so that no stage a test
// left it in (runs back from alone, a recheck due, a small run's turn) decides the next test's runs;
// each operation of a test's own (its Site) is started anew by the test.
class SharedLoops : public ::testing::Test {
protected:
    SharedLoops() {
        SetSmallLoopLimit(0);
        FreshPace<RecordingPieces>();
    }
    ~SharedLoops() override {
        SetSmallLoopLimit(savedLimit_);
        SetTeamWatchNanoseconds(savedWatch_);
        omp_set_num_threads(savedThreads_);
    }

    // The pace of a loop or an operation (`Site`) started anew: its pace lives as long as the
    // program, and what an earlier run of the test (a repeat) taught it would decide its first runs.
    template <class Site>
    static void FreshPace() {
        parallel_detail::LoopPace& pace = parallel_detail::PaceOf<Site>();
        pace.~LoopPace();
        new (&pace) parallel_detail::LoopPace();
    }

    // A verdict's last run alone, set up for the loop of RecordingPieces (below).
    void LastRunAloneOfAVerdict(std::int64_t n);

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

// Each thread takes its own pieces and then the others' leftovers: whatever the thread count,
// the team's state (watching or asleep), the piece sizes and the last loop's pieces, every
// element once.
TEST_F(SharedLoops, EveryElementOnceAtEveryThreadCountAndWatchTime) {
    const int maxThreads = std::max(savedThreads_, 3);
    for (const std::int64_t watch : {std::int64_t{0}, std::int64_t{100000}}) {
        SetTeamWatchNanoseconds(watch);
        for (const int threads : {1, 2, 3, maxThreads}) {
            omp_set_num_threads(threads);
            for (const std::int64_t n : {1, 2, 7, 33, 1000, 100003}) {
                for (const std::int64_t minPiece : {1, 5, 400}) {
                    // The second run hands each thread the pieces it ran in the first.
                    for (int run = 0; run < 2; ++run) {
                        const std::vector<int> counts = Visits(n, minPiece);
                        for (std::int64_t i = 0; i < n; ++i)
                            ASSERT_EQ(counts[static_cast<std::size_t>(i)], 1)
                                << "element " << i << " of " << n << ", threads " << threads << ", minPiece "
                                << minPiece << ", watch " << watch << ", run " << run;
                    }
                }
            }
        }
    }
}

// A loop started while the team sleeps wakes it, and every element still runs once.
TEST_F(SharedLoops, TeamWakesFromSleepForTheNextLoop) {
    SetTeamWatchNanoseconds(0);
    omp_set_num_threads(std::max(savedThreads_, 2));
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(TeamSettlesAsleep()) << "round " << round;
        const std::vector<int> counts = Visits(64, 1);
        for (int c : counts) ASSERT_EQ(c, 1) << "round " << round;
    }
}

// An idle team costs no processor time: once its watch time has passed it sleeps; while the
// time has not passed it watches.
TEST_F(SharedLoops, IdleTeamFallsAsleepOnceItsWatchTimeHasPassed) {
    omp_set_num_threads(std::max(savedThreads_, 2));
    SetTeamWatchNanoseconds(100000);
    Visits(1000, 1);
    ASSERT_TRUE(TeamBecomes(true));
    for (int look = 0; look < 1000; ++look) std::this_thread::yield();
    EXPECT_TRUE(TeamAwake()) << "no time has passed";
    EXPECT_TRUE(TeamBecomes(false));
}

// A sleeping team woken for the next loop watches for work (a steady loop takes it as soon as
// one of its threads watches, every loop once all do), and after its watch time it sleeps again.
TEST_F(SharedLoops, AWokenTeamWatchesAndFallsAsleepAgain) {
    omp_set_num_threads(std::max(savedThreads_, 2));
    SetTeamWatchNanoseconds(100000);
    Visits(1000, 1);
    ASSERT_TRUE(TeamSettlesAsleep());
    WakeTeam(omp_get_max_threads() - 1);
    EXPECT_TRUE(TeamBecomes(true));
    EXPECT_TRUE(TeamAwake(true));
    EXPECT_TRUE(TeamBecomes(false, true));
}

// Work offered to a sleeping team wakes every thread, though its caller wakes only one: the
// others are woken by the threads that come, so the next loop finds the whole team watching.
TEST_F(SharedLoops, WorkForASleepingTeamWakesEveryThread) {
    omp_set_num_threads(std::max(savedThreads_, 3));
    SetTeamWatchNanoseconds(100000);
    Visits(1000, 1);
    ASSERT_TRUE(TeamSettlesAsleep());
    std::atomic<int> calls{0};
    const auto count = [](void* c, int) noexcept { static_cast<std::atomic<int>*>(c)->fetch_add(1); };
    RunWithHelpers(omp_get_max_threads() - 1, count, &calls);
    EXPECT_GE(calls.load(), 1);
    EXPECT_TRUE(TeamBecomes(true));
    EXPECT_TRUE(TeamBecomes(false, true));
}

// A thread done with its share watches while the rest of the work runs, so the next loop finds
// it watching; the watch counts from the work's end. Work that outlasts ten watch times lets
// the team sleep all the same.
TEST_F(SharedLoops, ThreadsDoneFirstWatchUntilTheWorkEnds) {
    omp_set_num_threads(std::max(savedThreads_, 3));
    struct Case {
        std::int64_t watchNs;
        std::int64_t callerBusyNs;  // the calling thread's share; the team's return at once
        bool awakeAtTheEnd;
    };
    for (const Case& c : {Case{50000000, 150000000, true}, Case{2000000, 400000000, false}}) {
        SetTeamWatchNanoseconds(c.watchNs);
        WakeTeam(omp_get_max_threads() - 1);
        ASSERT_TRUE(TeamBecomes(true));
        const Case* now = &c;
        const auto work = [](void* context, int seat) noexcept {
            if (seat != 0) return;
            const Case& c = *static_cast<const Case*>(context);
            // The share's time passes a watch time at a time, the team looking on.
            for (std::int64_t spent = 0; spent < c.callerBusyNs; spent += c.watchNs / 2) {
                Advance(c.watchNs / 2);
                for (int look = 0; look < 200; ++look) std::this_thread::yield();
            }
            // Past ten watch times the team sleeps while the share still runs. The share's time
            // goes on passing: a thread that came late to its own share (a busy machine) counts
            // its ten watch times from then.
            if (!c.awakeAtTheEnd) EXPECT_TRUE(Eventually([&c] {
                Advance(c.watchNs);
                return !TeamAwake(true);
            }));
        };
        ASSERT_TRUE(RunWithHelpers(omp_get_max_threads() - 1, work, const_cast<Case*>(now)));
        if (c.awakeAtTheEnd) EXPECT_TRUE(TeamAwake()) << "watch " << c.watchNs << " ns";
        else EXPECT_FALSE(TeamAwake(true)) << "watch " << c.watchNs << " ns";
        EXPECT_TRUE(TeamBecomes(false, true));
    }
}

namespace {
// One loop (one body type, so one remembered pace) whose pieces take pieceNs each on the loops'
// clock, and whose piece 0 may wait for piece 1 to start. Returns how often each element ran;
// `met` tells whether piece 0 saw piece 1 start. Each `Tag` makes another loop with a pace and
// verdicts of its own, so what other tests' runs taught one loop cannot keep another on the
// calling thread.
template <class Tag = void>
std::vector<int> PacedLoop(std::int64_t n, std::int64_t pieceNs, bool waitForPiece1, bool* met) {
    std::vector<std::atomic<int>> seen(static_cast<std::size_t>(n));
    std::atomic<bool> secondStarted{false};
    bool sawSecond = false;
    ParallelRanges(true, n, [&](std::int64_t begin, std::int64_t end) {
        if (begin > 0) secondStarted.store(true);
        if (begin == 0 && waitForPiece1) sawSecond = Eventually([&] { return secondStarted.load(); });
        Advance(pieceNs);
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
    for (const int threads : {1, 2, 3, maxThreads}) {
        omp_set_num_threads(threads);
        for (const std::int64_t n : {1, 2, 7, 33, 1000}) {
            for (const std::int64_t pieceNs : {300000, 300000, 0, 0, 300000}) {
                const std::vector<int> counts = PacedLoop(n, pieceNs, false, nullptr);
                for (std::int64_t i = 0; i < n; ++i)
                    ASSERT_EQ(counts[static_cast<std::size_t>(i)], 1)
                        << "element " << i << " of " << n << ", threads " << threads << ", piece " << pieceNs;
            }
        }
    }
}

// Two pieces on two threads: once the loop is known to be slow, the second piece starts while
// the first runs, instead of after it (the first piece alone would make the loop serial). The
// verdicts are off: on the loops' clock its shared runs save nothing, and the verdicts they leave
// (a loop's pace lives as long as the program) would keep a repeat of the test alone.
TEST_F(SharedLoops, KnownSlowLoopSharesFromItsFirstPiece) {
    struct RulesBack {
        ~RulesBack() { SetLoopRules(kAllLoopRules); }
    } rulesBack;
    SetLoopRules(kAllLoopRules & ~unsigned{kLoopVerdicts});
    SetSmallLoopLimit(savedLimit_);
    omp_set_num_threads(2);
    struct OwnLoop;
    PacedLoop<OwnLoop>(2, 2000000, false, nullptr);  // learns: far above any limit
    bool met = false;
    const std::vector<int> counts = PacedLoop<OwnLoop>(2, 2000000, true, &met);
    EXPECT_TRUE(met) << "piece 0 ran alone";
    EXPECT_EQ(counts, (std::vector<int>{1, 1}));
}

// The verdicts on shared runs: after two runs in a row that did not pay, the loop stays on the
// calling thread for a few runs, twice as many after each further loss, at most 256; after two
// large losses within 16 runs, for ten times the smaller of them. A run that paid starts the
// count and the back-off afresh. The time one thread takes is the larger of the
// timed piece's estimate and the last run alone.
TEST(LoopPaceVerdicts, LossesBackOffAndAPayingRunResets) {
    using parallel_detail::LoopPace;
    constexpr std::int64_t kSlow = 1000, kFast = 100;  // team ns against 1000 ns on one thread
    // Runs that stay alone after each verdict, with the alone runs spent before the next one.
    auto aloneAfter = [](LoopPace& pace, std::int64_t teamNs) {
        pace.Judge(teamNs, 1000, 1000.0, 1000);
        int runs = 0;
        while (pace.StaysAlone(1000)) ++runs;
        return runs;
    };
    struct Case {
        const char* name;
        std::vector<std::int64_t> teamNs;
        std::vector<int> alone;
    };
    const Case cases[] = {
        {"one loss is forgiven", {kSlow}, {0}},
        {"two in a row", {kSlow, kSlow}, {0, 4}},
        {"back-off doubles up to 256", {kSlow, kSlow, kSlow, kSlow, kSlow, kSlow, kSlow, kSlow, kSlow, kSlow},
         {0, 4, 8, 16, 32, 64, 128, 256, 256, 256}},
        {"a paying run resets", {kSlow, kSlow, kSlow, kFast, kSlow, kSlow}, {0, 4, 8, 0, 0, 4}},
        {"a fifth saved pays, less does not", {799, 801, 801}, {0, 0, 4}},
        // 99 us lost twice on a 1 us loop: alone until ten times that has passed.
        {"two large losses keep it alone for ten times as long", {100000, 100000}, {0, 990}},
        {"the smaller of two large losses counts", {100000, 20000}, {0, 190}},
        {"a second large loss within 16 runs", {kFast, 100000, kFast, kFast, 100000}, {0, 0, 0, 0, 990}},
        {"large losses further apart are forgiven",
         {100000, kFast, kFast, kFast, kFast, kFast, kFast, kFast, kFast, kFast, kFast, kFast, kFast, kFast, kFast,
          kFast, kFast, 100000},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a forgiven large loss counts as a loss", {kSlow, 100000}, {0, 4}},
        {"at most 65536 runs", {100000000, 100000000}, {0, 65536}},
        // A team thread the host stopped once: one run far slower, the next ones paying.
        {"one stall is forgiven", {kFast, 100000000, kFast, kFast}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        LoopPace pace;
        std::vector<int> alone;
        for (const std::int64_t ns : c.teamNs) alone.push_back(aloneAfter(pace, ns));
        EXPECT_EQ(alone, c.alone) << c.name;
    }

    // A cheap first piece (100 ns estimated for all) but 2 ns per element alone: 1000 ns of team
    // time pays.
    LoopPace cheapFirst;
    cheapFirst.LearnAlone(2000, 1000);
    for (int run = 0; run < 3; ++run) cheapFirst.Judge(1000, 100, 1000.0, 1000);
    EXPECT_FALSE(cheapFirst.StaysAlone(1000));
    EXPECT_DOUBLE_EQ(cheapFirst.nsPerUnit.load(), 2.0);
}

// What one thread would have taken, against which a shared run is judged. A piece timed while
// the team shares the memory runs slower than alone; a steady loop (the same work per element at
// every call) judges by its last run alone when that run was about as large, so a team slower
// than the loop alone is found out. Any other loop, or a run alone of another size, keeps the
// larger of the two estimates.
TEST(LoopPaceVerdicts, ASteadyLoopJudgesByItsLastRunAloneOfTheSameSize) {
    using parallel_detail::LoopPace;
    struct Case {
        const char* name;
        LoopCost cost;
        std::int64_t aloneNs, aloneUnits;  // the last run alone (0 units: none)
        std::int64_t teamNs;               // two shared runs of 1000 units, each timed piece at 3000 ns
        bool keptAlone;
    };
    const Case cases[] = {
        {"steady, slower than alone", LoopCost::Steady, 1000, 1000, 900, true},
        {"steady, a fifth faster than alone", LoopCost::Steady, 1000, 1000, 790, false},
        {"steady, alone run half as large", LoopCost::Steady, 500, 500, 900, true},
        {"steady, alone run far smaller", LoopCost::Steady, 100, 100, 900, false},
        {"steady, alone run far larger", LoopCost::Steady, 100000, 100000, 900, false},
        {"steady, no run alone yet", LoopCost::Steady, 0, 0, 900, false},
        {"varies, slower than alone", LoopCost::Varies, 1000, 1000, 900, false},
        {"varies, slower than the piece", LoopCost::Varies, 1000, 1000, 2900, true},
    };
    for (const Case& c : cases) {
        LoopPace pace;
        if (c.aloneUnits > 0) pace.LearnAlone(c.aloneNs, c.aloneUnits);
        for (int run = 0; run < 2; ++run) pace.Judge(c.teamNs, 3000, 1000.0, 1000, c.cost);
        EXPECT_EQ(pace.StaysAlone(1000), c.keptAlone) << c.name;
    }
}

// A loop wakes the sleeping team for the next loop while its team pays. From a verdict on, it
// wakes it only once the verdict's runs alone are spent, for the trial: a team woken by the
// verdict's last run alone may not be up yet when the trial comes, and a loop that then waited
// for a trial that only a watching team can give stayed alone for good. A single loss is no
// verdict.
TEST(LoopPaceVerdicts, ALoopWakesTheTeamWhileItPaysAndForTheTrialOfAVerdict) {
    using parallel_detail::LoopPace;
    LoopPace pace;
    EXPECT_TRUE(pace.WakesTeam());
    pace.Judge(1000, 1000, 1000.0, 1000);
    EXPECT_TRUE(pace.WakesTeam()) << "one loss";
    pace.Judge(1000, 1000, 1000.0, 1000);
    EXPECT_FALSE(pace.WakesTeam()) << "a verdict";
    ASSERT_TRUE(pace.StaysAlone(1000));
    EXPECT_FALSE(pace.WakesTeam()) << "a run alone of the verdict";
    while (pace.StaysAlone(1000)) {
    }
    EXPECT_TRUE(pace.WakesTeam()) << "the verdict's runs spent: its trial";
    pace.Judge(1000, 1000, 1000.0, 1000);
    pace.Judge(1000, 1000, 1000.0, 1000);
    EXPECT_FALSE(pace.WakesTeam()) << "a trial that lost: the next verdict";
    while (pace.StaysAlone(1000)) {
    }
    pace.Judge(100, 1000, 1000.0, 1000);
    EXPECT_TRUE(pace.WakesTeam()) << "a shared run that paid";
}

// The first run after a verdict's runs alone is its trial. Shared with a team that sleeps, it
// would be judged by the wake-up that the runs that lost never paid: it is not judged then, and
// the run after it is, whatever the team does.
TEST(LoopPaceVerdicts, AVerdictsTrialIsJudgedOnlyWithAWatchingTeam) {
    using parallel_detail::LoopPace;
    struct Case {
        const char* name;
        bool verdict;       // two losses, then the verdict's runs alone spent
        bool awakeAtTrial;  // the team watching when the first run after them starts
        bool trialJudged, nextJudged;  // the next run finds the team asleep
    };
    const Case cases[] = {
        {"no verdict, team asleep", false, false, true, true},
        {"no verdict, team watching", false, true, true, true},
        {"trial, team asleep", true, false, false, true},
        {"trial, team watching", true, true, true, true},
    };
    for (const Case& c : cases) {
        LoopPace pace;
        if (c.verdict) {
            for (int run = 0; run < 2; ++run) pace.Judge(1000, 1000, 1000.0, 1000);
            while (pace.StaysAlone(1000)) {
            }
        }
        EXPECT_EQ(pace.JudgesRun(c.awakeAtTrial), c.trialJudged) << c.name;
        EXPECT_EQ(pace.JudgesRun(false), c.nextJudged) << c.name;
    }
}

// A steady loop that shares run after run rechecks its time alone: once its judged shared runs
// have taken as long as 64 runs alone, it runs alone twice (the runs alone of a recheck keep its
// watching team); the first shared run back is not judged (its rows come back to the team), the
// next sets the wait for the next recheck: twice as long while the team pays, up to 4096 runs
// alone, back to 64 once it does not. Any other run alone starts the count anew. A loop whose
// last judged run lost rechecks nothing: its verdicts send it alone.
TEST(LoopPaceVerdicts, ASteadyLoopThatKeepsSharingRechecksItsTimeAlone) {
    using parallel_detail::LoopPace;
    constexpr double kAlone = 1000.0;  // ns for the loop alone
    constexpr std::int64_t kPays = 500, kDoesNotPay = 1000;
    // Judged shared runs at teamNs until a recheck is due (at most 10000), then the recheck
    // (its two runs alone) and the first shared run back.
    const auto judgedRunsToRecheck = [&](LoopPace& pace, std::int64_t teamNs) {
        int judged = 0;
        while (judged < 10000 && !pace.Rechecks()) {
            if (pace.CountShared(teamNs, kAlone)) ++judged;
        }
        if (judged == 10000) return judged;
        EXPECT_TRUE(pace.Rechecks());
        EXPECT_FALSE(pace.Rechecks());
        for (int run = 0; run < 2; ++run) pace.LearnAlone(static_cast<std::int64_t>(kAlone), 1000, true);
        EXPECT_FALSE(pace.CountShared(teamNs, kAlone)) << "the first shared run back";
        return judged;
    };
    struct Case {
        const char* name;
        bool teamPaid;                     // the last judged run paid
        std::vector<std::int64_t> teamNs;  // the team's time in each period between rechecks
        std::vector<int> judged;
    };
    const Case cases[] = {
        {"the first after the time of 64 runs alone", true, {kDoesNotPay}, {64}},
        {"a team twice as fast runs twice as many", true, {kPays}, {128}},
        {"twice as long while the team pays", true,
         {kPays, kPays, kPays, kPays, kPays, kPays, kPays, kPays, kPays},
         {128, 256, 512, 1024, 2048, 4096, 8192, 8192, 8192}},
        {"back to 64 once it does not, then twice as long again", true, {kPays, kPays, kPays, kDoesNotPay, kPays},
         {128, 256, 512, 64, 256}},
        {"a losing team: no recheck", false, {kDoesNotPay}, {10000}},
    };
    for (const Case& c : cases) {
        LoopPace pace;
        pace.teamPaid.store(c.teamPaid);
        std::vector<int> judged;
        for (const std::int64_t ns : c.teamNs) judged.push_back(judgedRunsToRecheck(pace, ns));
        EXPECT_EQ(judged, c.judged) << c.name;
    }

    LoopPace interrupted;
    interrupted.teamPaid.store(true);
    interrupted.keepingTeam.store(true);
    interrupted.LearnAlone(static_cast<std::int64_t>(kAlone), 1000, true);
    EXPECT_TRUE(interrupted.keepingTeam.load()) << "a recheck's run alone";
    for (int run = 0; run < 63; ++run) interrupted.CountShared(kDoesNotPay, kAlone);
    interrupted.LearnAlone(static_cast<std::int64_t>(kAlone), 1000);
    EXPECT_FALSE(interrupted.keepingTeam.load()) << "a run alone that is no recheck";
    interrupted.CountShared(kDoesNotPay, kAlone);
    EXPECT_FALSE(interrupted.Rechecks()) << "the count starts anew";
    EXPECT_EQ(judgedRunsToRecheck(interrupted, kDoesNotPay), 63);
}

// The first shared run back from a verdict's runs alone moves the rows back into the team's
// caches: a steady loop's trial is judged by the run after it (a 256 x 256 sum of reals whose
// team halved its time lost every trial and stayed alone).
TEST(LoopPaceVerdicts, ASteadyLoopsTrialIsJudgedByTheRunAfterIt) {
    parallel_detail::LoopPace pace;
    for (int run = 0; run < 2; ++run) pace.Judge(1000, 1000, 1000.0, 1000, LoopCost::Steady);
    ASSERT_TRUE(pace.StaysAlone(1000));
    EXPECT_TRUE(pace.CountShared(1000, 1000.0)) << "a shared run while alone runs are left";
    while (pace.StaysAlone(1000)) {
    }
    EXPECT_EQ(pace.backFromAlone.load(), 2);
    EXPECT_FALSE(pace.CountShared(2000, 1000.0)) << "the trial";
    EXPECT_EQ(pace.backFromAlone.load(), 1);
    EXPECT_TRUE(pace.CountShared(500, 1000.0));
    EXPECT_EQ(pace.backFromAlone.load(), 0);
}

// The shorter of the last two runs alone: one run the host interrupted does not make a small
// loop look large.
TEST(LoopPaceVerdicts, OneSlowRunAloneDoesNotMakeALoopLarge) {
    parallel_detail::LoopPace pace;
    EXPECT_EQ(pace.SteadyAloneNs(1000), 0.0);
    pace.LearnAlone(3000, 1000);
    EXPECT_EQ(pace.SteadyAloneNs(1000), 0.0) << "one run alone";
    pace.LearnAlone(40000, 1000);
    EXPECT_DOUBLE_EQ(pace.SteadyAloneNs(1000), 3000.0);
    pace.LearnAlone(30000, 1000);
    EXPECT_DOUBLE_EQ(pace.SteadyAloneNs(1000), 30000.0);
}

// Loops that follow one another within the team's watch time come in a stream; one long after
// the last, or with a team that never watches, does not.
TEST(LoopStream, ALoopWithinTheWatchTimeOfTheLastFollowsIt) {
    const std::int64_t savedWatch = TeamWatchNanoseconds();
    const std::int64_t savedEnd = parallel_detail::LastLoopEndNs();
    constexpr std::int64_t end = 5000000000;
    parallel_detail::SetLastLoopEndNs(end);
    SetTeamWatchNanoseconds(100000);
    EXPECT_TRUE(parallel_detail::InLoopStream(end + 50000));
    EXPECT_FALSE(parallel_detail::InLoopStream(end + 150000));
    SetTeamWatchNanoseconds(0);
    EXPECT_FALSE(parallel_detail::InLoopStream(end + 1));
    SetTeamWatchNanoseconds(savedWatch);
    parallel_detail::SetLastLoopEndNs(savedEnd);
}

// The verdict is on runs about as large as those that lost: the same loop over far more elements
// (a large image after many small ones) shares its pieces, and leaves the alone runs to the
// small ones.
TEST(LoopPaceVerdicts, ALargerRunIsNotKeptAlone) {
    using parallel_detail::LoopPace;
    LoopPace pace;
    for (int run = 0; run < 2; ++run) pace.Judge(1000, 1000, 1000.0, 1000);
    ASSERT_EQ(pace.aloneRuns.load(), 4);
    EXPECT_FALSE(pace.StaysAlone(2001));
    EXPECT_FALSE(pace.StaysAlone(64000));
    EXPECT_EQ(pace.aloneRuns.load(), 4);
    EXPECT_TRUE(pace.StaysAlone(2000));
    EXPECT_TRUE(pace.StaysAlone(10));
    EXPECT_EQ(pace.aloneRuns.load(), 2);
}

namespace {
// The pieces of a loop of their own type, so that the test can set the loop's pace: each piece p
// records the thread that ran it and takes a microsecond on the loops' clock; piece `failAt`
// raises; with `waitForOther`, the first piece the calling thread runs waits until a piece starts
// on another thread; the first `slowPieces` pieces handed out one by one take 100 ms.
struct RecordingPieces {
    std::vector<std::thread::id> ranOn;
    std::int64_t failAt = -1;
    bool waitForOther = false;
    bool waitForCaller = false;  // a team thread's pieces wait until the calling thread ran one
    std::int64_t slowPieces = 0;
    std::atomic<bool> otherStarted{false};
    std::atomic<bool> callerStarted{false};
    std::atomic<bool> callerWaited{false};
    std::atomic<int> pieceCalls{0};

    explicit RecordingPieces(std::int64_t n) : ranOn(static_cast<std::size_t>(n)) {}

    void Run(std::int64_t p) {
        Advance(1000);
        ranOn[static_cast<std::size_t>(p)] = std::this_thread::get_id();
        if (p == failAt) throw QZ_Korvcore_V3::Error("[Recording]piece failed");
    }
    void operator()(std::int64_t p) {
        pieceCalls.fetch_add(1);
        if (p < slowPieces) Advance(100000000);
        if (std::this_thread::get_id() != caller) {
            otherStarted.store(true);
            if (waitForCaller) WaitFor(callerStarted);
        } else {
            callerStarted.store(true);
            // The calling thread's first piece, whichever it is: the lists a loop recalls may give
            // piece 0 to a team thread, and a calling thread that waited for piece 0 would take
            // every other piece first while the team is still waking (a loaded machine), leaving
            // it nothing to start.
            if (waitForOther && !callerWaited.exchange(true)) WaitFor(otherStarted);
        }
        Run(p);
    }
    static void WaitFor(const std::atomic<bool>& flag) {
        Eventually([&] { return flag.load(); });
    }
    std::thread::id caller = std::this_thread::get_id();
};

// The loop over the n pieces; rest(first) runs the pieces from the first-th on in one call.
std::vector<std::int64_t> RunRecording(RecordingPieces& pieces, std::int64_t n, LoopCost cost = LoopCost::Varies) {
    std::vector<std::int64_t> restFirsts;
    parallel_detail::RunPieces(
        n, n, pieces,
        [&](std::int64_t first) {
            restFirsts.push_back(first);
            for (std::int64_t p = first; p < n; ++p) pieces.Run(p);
        },
        cost);
    return restFirsts;
}
}  // namespace

// A loop whose team did not pay stays on the calling thread, in one range, for its alone runs:
// every piece there, an error rethrown afterwards, its pace learnt; then it shares again.
TEST_F(SharedLoops, LoopThatDidNotPayRunsAloneThenSharesAgain) {
    SetSmallLoopLimit(savedLimit_ > 0 ? savedLimit_ : 100000);
    omp_set_num_threads(std::max(savedThreads_, 2));
    parallel_detail::LoopPace& pace = parallel_detail::PaceOf<RecordingPieces>();
    constexpr std::int64_t n = 16;
    pace.aloneRuns.store(2);
    pace.lostUnits.store(n);

    RecordingPieces all(n);
    EXPECT_EQ(RunRecording(all, n), std::vector<std::int64_t>{0});
    EXPECT_EQ(all.pieceCalls.load(), 0);
    for (const std::thread::id id : all.ranOn) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_GT(pace.aloneNsPerUnit.load(), 0.0);

    RecordingPieces failing(n);
    failing.failAt = 5;
    try {
        RunRecording(failing, n);
        ADD_FAILURE() << "no error";
    } catch (const QZ_Korvcore_V3::Error& e) {
        EXPECT_STREQ(e.what(), "[Recording]piece failed");
    }
    EXPECT_EQ(failing.ranOn[5], std::this_thread::get_id());
    EXPECT_FALSE(DeferredErrorPending());

    // The alone runs spent and the loop known to be slow: its first piece waits for another
    // thread's piece, so a loop still alone would not get past it for ten seconds.
    pace.nsPerUnit.store(1e9);
    RecordingPieces shared(n);
    shared.waitForOther = true;
    EXPECT_TRUE(RunRecording(shared, n).empty());
    EXPECT_TRUE(shared.otherStarted.load()) << "the loop stayed alone";
    EXPECT_EQ(shared.pieceCalls.load(), n);
}

// The learned rules switched off for a measurement: a loop a verdict keeps alone shares its
// pieces all the same, and an operation's loops take no verdict of the operation's.
TEST_F(SharedLoops, SwitchedOffRulesLeaveTheLoopsToTheSmallLoopRule) {
    struct RulesBack {
        ~RulesBack() { SetLoopRules(kAllLoopRules); }
    } rulesBack;
    SetSmallLoopLimit(100000);
    omp_set_num_threads(std::max(savedThreads_, 2));
    constexpr std::int64_t n = 16;
    parallel_detail::LoopPace& pace = parallel_detail::PaceOf<RecordingPieces>();

    SetLoopRules(kAllLoopRules & ~unsigned{kLoopVerdicts});
    pace.aloneRuns.store(2);  // a verdict's runs alone left
    pace.lostUnits.store(n);
    pace.nsPerUnit.store(1e9);  // known to be slow: shared from its first piece
    RecordingPieces shared(n);
    shared.waitForOther = true;
    EXPECT_TRUE(RunRecording(shared, n).empty());
    EXPECT_TRUE(shared.otherStarted.load()) << "the verdict kept the loop alone";
    EXPECT_EQ(pace.aloneRuns.load(), 2);

    SetLoopRules(kAllLoopRules & ~unsigned{kJointVerdicts});
    struct Site;
    FreshPace<Site>();
    parallel_detail::LoopPace& site = parallel_detail::PaceOf<Site>();
    site.aloneNsPerUnit.store(1e9);
    site.priorAloneNsPerUnit.store(1e9);
    JointLoops<Site> passes(true, n);
    EXPECT_EQ(parallel_detail::CurrentJointVerdict(), parallel_detail::JointVerdict::None);
}

// A loop remembered as small whose first piece looks large times a second one: one slow piece
// (the calling thread interrupted) leaves the loop on the calling thread, two send it to the team.
TEST_F(SharedLoops, LoopRememberedAsSmallChecksASlowFirstPiece) {
    SetTeamWatchNanoseconds(0);
    SetSmallLoopLimit(1000000000);  // 1 s: 16 pieces of 100 ms lie above it, of microseconds far below
    omp_set_num_threads(std::max(savedThreads_, 2));
    ASSERT_TRUE(TeamSettlesAsleep());
    constexpr std::int64_t n = 16;
    struct Case {
        const char* name;
        std::int64_t slowPieces;
        std::vector<std::int64_t> restFirsts;  // where the calling thread took the rest in one range
        int pieceCalls;
    };
    const Case cases[] = {
        {"fast first piece", 0, {1}, 1},
        {"one slow piece", 1, {2}, 2},
        {"two slow pieces", 2, {}, n},
    };
    parallel_detail::LoopPace& pace = parallel_detail::PaceOf<RecordingPieces>();
    for (const Case& c : cases) {
        pace.nsPerUnit.store(1.0);  // 16 ns the last time
        pace.aloneRuns.store(0);
        RecordingPieces pieces(n);
        pieces.slowPieces = c.slowPieces;
        EXPECT_EQ(RunRecording(pieces, n), c.restFirsts) << c.name;
        EXPECT_EQ(pieces.pieceCalls.load(), c.pieceCalls) << c.name;
    }
}

// The pieces of a loop over many elements start on a multiple of 64 elements (a cache line for
// any pixel type), whatever the thread count; below that size they keep their even cut.
TEST_F(SharedLoops, LargePiecesStartOnAWholeLine) {
    struct Case {
        std::int64_t n, minPiece;
        bool onLines;
    };
    const Case cases[] = {
        {512 * 512, 1, true}, {1000 * 1000 + 7, 1, true}, {100003, 3, true}, {3000, 1025, true},
        {2999, 1, false},  // pieces of at most a few hundred elements
    };
    for (const int threads : {1, 3, 6, 8}) {
        omp_set_num_threads(threads);
        for (const Case& c : cases) {
            std::vector<std::atomic<std::int64_t>> sizeAt(static_cast<std::size_t>(c.n));
            ParallelRanges(true, c.n, c.minPiece, [&](std::int64_t begin, std::int64_t end) {
                sizeAt[static_cast<std::size_t>(begin)].store(end - begin);
            });
            std::int64_t covered = 0, pieces = 0;
            bool allOnLines = true;
            for (std::int64_t begin = 0; begin < c.n; begin += sizeAt[static_cast<std::size_t>(begin)].load()) {
                const std::int64_t size = sizeAt[static_cast<std::size_t>(begin)].load();
                ASSERT_GT(size, 0) << "no piece starts at " << begin << " of " << c.n;
                if (begin + size < c.n) {
                    EXPECT_GE(size, c.minPiece) << c.n;
                }
                allOnLines = allOnLines && begin % parallel_detail::kLineGrain == 0;
                covered += size;
                ++pieces;
            }
            EXPECT_EQ(covered, c.n);
            if (c.onLines) {
                EXPECT_TRUE(allOnLines) << c.n << " on " << threads << " threads";
            } else if (threads > 1) {
                EXPECT_FALSE(allOnLines) << c.n << " on " << threads << " threads";
            }
            EXPECT_LE(pieces, std::int64_t{threads} * parallel_detail::kPiecesPerThread) << c.n;
        }
    }
}

// A steady loop that its pace shows to be small runs on the calling thread in one range, with
// no first piece cut off; a loop of varying cost, one with no pace yet and one known to be large
// keep their forms.
TEST_F(SharedLoops, SteadyLoopKnownSmallRunsInOneRange) {
    SetTeamWatchNanoseconds(0);
    SetSmallLoopLimit(1000000000);  // 1 s
    omp_set_num_threads(std::max(savedThreads_, 2));
    ASSERT_TRUE(TeamSettlesAsleep());
    constexpr std::int64_t n = 16;
    struct Case {
        const char* name;
        LoopCost cost;
        double nsPerUnit;  // the pace of the last run
        std::vector<std::int64_t> restFirsts;
        int pieceCalls;
    };
    const Case cases[] = {
        {"steady, small", LoopCost::Steady, 1.0, {0}, 0},
        {"varying, small: probe", LoopCost::Varies, 1.0, {1}, 1},
        {"steady, no pace yet: probe", LoopCost::Steady, 0.0, {1}, 1},
        {"steady, large: shared", LoopCost::Steady, 1e9, {}, n},
    };
    parallel_detail::LoopPace& pace = parallel_detail::PaceOf<RecordingPieces>();
    for (const Case& c : cases) {
        pace.nsPerUnit.store(c.nsPerUnit);
        pace.aloneRuns.store(0);
        RecordingPieces pieces(n);
        const std::vector<std::int64_t> restFirsts = RunRecording(pieces, n, c.cost);
        EXPECT_EQ(restFirsts, c.restFirsts) << c.name;
        EXPECT_EQ(pieces.pieceCalls.load(), c.pieceCalls) << c.name;
        for (std::int64_t p = 0; p < n; ++p)
            EXPECT_NE(pieces.ranOn[static_cast<std::size_t>(p)], std::thread::id()) << c.name << " piece " << p;
    }
    // A steady loop alone still learns its pace: a run over far more elements is not kept alone.
    pace.nsPerUnit.store(1.0);
    RecordingPieces once(n);
    parallel_detail::RunPieces(
        n, n, once, [&](std::int64_t first) { for (std::int64_t p = first; p < n; ++p) once.Run(p); },
        LoopCost::Steady);
    EXPECT_GT(pace.aloneNsPerUnit.load(), 0.0);
}

// A steady loop known to be small times one run alone in eight (two clock reads are a fifth of
// a loop of 300 ns); the others run alone untimed, in one range as well.
TEST_F(SharedLoops, SteadyLoopKnownSmallTimesOneRunInEight) {
    SetTeamWatchNanoseconds(0);
    SetSmallLoopLimit(1000000000);  // 1 s
    omp_set_num_threads(std::max(savedThreads_, 2));
    constexpr std::int64_t n = 16;
    constexpr double kUntouched = 12345.0;  // an alone pace no run of these pieces takes
    parallel_detail::LoopPace& pace = parallel_detail::PaceOf<RecordingPieces>();
    pace.smallRunsUntimed.store(0);
    pace.aloneRuns.store(0);
    std::vector<bool> timed;
    for (int run = 0; run < 17; ++run) {
        pace.nsPerUnit.store(1.0);
        pace.aloneNsPerUnit.store(kUntouched);
        RecordingPieces pieces(n);
        EXPECT_EQ(RunRecording(pieces, n, LoopCost::Steady), std::vector<std::int64_t>{0}) << "run " << run;
        timed.push_back(pace.aloneNsPerUnit.load() != kUntouched);
    }
    std::vector<bool> expected(17, false);
    expected[0] = expected[8] = expected[16] = true;
    EXPECT_EQ(timed, expected);
}

// A steady loop whose last shared run paid keeps a watching team without a probe, though its
// pace lies near the limit (the pace of a piece read from the caller's own cache): alone, it
// would fetch the rows the team holds. Without such a run, with runs alone below the limit of a
// watching team (where the team saves too little to be kept), with a pace far below the limit,
// with a loop of varying cost or with a team that does not watch, the pace rules hold as before.
TEST_F(SharedLoops, SteadyLoopWhoseTeamPaidKeepsAWatchingTeam) {
    SetSmallLoopLimit(1000000000);  // 1 s, 100 ms for a watching team
    omp_set_num_threads(std::max(savedThreads_, 2));
    constexpr std::int64_t n = 16;
    constexpr double kNearLimit = 1e8 / n;  // ns per element: 100 ms for the loop, a probe's case
    constexpr double kLargeAlone = 1e7;     // ns per element alone: 160 ms for the loop
    struct Case {
        const char* name;
        LoopCost cost;
        bool teamPaid;
        double nsPerUnit;       // the pace of the last run
        double aloneNsPerUnit;  // the last two runs alone
        bool held;  // the team held, so watching; else asleep
        std::vector<std::int64_t> restFirsts;
        int pieceCalls;
    };
    const Case cases[] = {
        {"steady, paid, team asleep: alone in one range", LoopCost::Steady, true, kNearLimit, kLargeAlone, false,
         {0}, 0},
        {"steady, paid, watching: shared", LoopCost::Steady, true, kNearLimit, kLargeAlone, true, {}, n},
        {"steady, not paid: probe", LoopCost::Steady, false, kNearLimit, kLargeAlone, true, {1}, 1},
        {"steady, paid, pace far below: alone in one range", LoopCost::Steady, true, 1.0, kLargeAlone, true, {0}, 0},
        {"steady, paid, small alone: probe", LoopCost::Steady, true, kNearLimit, 1.0, true, {1}, 1},
        // 75 ms alone, below the watching team's 100 ms
        {"steady, paid, alone below the limit: probe", LoopCost::Steady, true, kNearLimit, 75e6 / n, true, {1}, 1},
        {"steady, paid, no runs alone: probe", LoopCost::Steady, true, kNearLimit, 0.0, true, {1}, 1},
        {"varying, paid: probe", LoopCost::Varies, true, kNearLimit, kLargeAlone, true, {1}, 1},
    };
    parallel_detail::LoopPace& pace = parallel_detail::PaceOf<RecordingPieces>();
    for (const Case& c : cases) {
        pace.nsPerUnit.store(c.nsPerUnit);
        pace.aloneNsPerUnit.store(c.aloneNsPerUnit);
        pace.priorAloneNsPerUnit.store(c.aloneNsPerUnit);
        pace.aloneUnits.store(n);
        pace.aloneRuns.store(0);
        pace.teamPaid.store(c.teamPaid);
        if (c.held) {
            SetTeamWatchNanoseconds(1000000000);  // 1 s: the held team watches for as long as the case
            ASSERT_TRUE(HoldTeam(omp_get_max_threads() - 1)) << c.name;
        } else {
            // Asleep, and no wake-up of an earlier loop on its way.
            SetTeamWatchNanoseconds(100000);
            ASSERT_TRUE(TeamSettlesAsleep()) << c.name;
        }
        RecordingPieces pieces(n);
        const std::vector<std::int64_t> restFirsts = RunRecording(pieces, n, c.cost);
        if (c.held) ReleaseTeam();
        EXPECT_EQ(restFirsts, c.restFirsts) << c.name;
        EXPECT_EQ(pieces.pieceCalls.load(), c.pieceCalls) << c.name;
        for (std::int64_t p = 0; p < n; ++p)
            EXPECT_NE(pieces.ranOn[static_cast<std::size_t>(p)], std::thread::id()) << c.name << " piece " << p;
    }
}

// A steady loop that keeps a watching team and whose shared runs have taken long enough runs
// alone twice, each in one range, to recheck its time alone; the first shared run back is not
// judged.
TEST_F(SharedLoops, SteadyLoopKeepingItsTeamRechecksItsTimeAlone) {
    SetSmallLoopLimit(1000000000);  // 1 s, 100 ms for a watching team
    omp_set_num_threads(std::max(savedThreads_, 2));
    SetTeamWatchNanoseconds(1000000000);
    constexpr std::int64_t n = 16;
    parallel_detail::LoopPace& pace = parallel_detail::PaceOf<RecordingPieces>();
    pace.nsPerUnit.store(1e8 / n);  // near the limit: kept by its team
    pace.aloneNsPerUnit.store(1e7);
    pace.priorAloneNsPerUnit.store(1e7);
    pace.aloneUnits.store(n);
    pace.aloneRuns.store(0);
    pace.teamPaid.store(true);
    pace.sharedNsSinceAlone.store(1e18);  // the next judged shared run is the last before a recheck
    ASSERT_TRUE(HoldTeam(omp_get_max_threads() - 1));
    struct Run {
        std::vector<std::int64_t> restFirsts;
        int pieceCalls;
    };
    const Run runs[] = {{{}, n}, {{0}, 0}, {{0}, 0}};  // shared, then the recheck's two runs alone
    for (const Run& run : runs) {
        RecordingPieces pieces(n);
        // In the shared run the calling thread runs a piece, which gives the run's pace: a team
        // that took every piece first left the run unjudged, and the recheck one run late.
        pieces.waitForCaller = run.pieceCalls == n;
        EXPECT_EQ(RunRecording(pieces, n, LoopCost::Steady), run.restFirsts);
        EXPECT_EQ(pieces.pieceCalls.load(), run.pieceCalls);
    }
    ReleaseTeam();
    EXPECT_EQ(pace.backFromAlone.load(), 2) << "the first shared run back is not judged";
    EXPECT_GT(pace.aloneNsPerUnit.load(), 0.0);
    EXPECT_LT(pace.aloneNsPerUnit.load(), 1e7) << "the time alone rechecked";
}

// Whether the last judged shared run paid: set by a run that saved a fifth, cleared by one that
// did not, a large loss included.
TEST(LoopPaceVerdicts, TheLastJudgedRunTellsWhetherTheTeamPaid) {
    using parallel_detail::LoopPace;
    struct Case {
        const char* name;
        std::vector<std::int64_t> teamNs;  // against 1000 ns on one thread
        bool paid;
    };
    const Case cases[] = {
        {"none judged", {}, false},
        {"paid", {500}, true},
        {"a loss after a paying run", {500, 900}, false},
        {"a large loss after a paying run", {500, 100000}, false},
        {"a paying run after losses", {900, 900, 900, 500}, true},
    };
    for (const Case& c : cases) {
        LoopPace pace;
        for (const std::int64_t ns : c.teamNs) pace.Judge(ns, 1000, 1000.0, 1000);
        EXPECT_EQ(pace.teamPaid.load(), c.paid) << c.name;
    }
}

namespace {
// Pieces that note the order they ran in; the test plays the seats in turn on its own thread.
struct NotedPieces {
    std::vector<std::int64_t> ran;
    void operator()(std::int64_t p) { ran.push_back(p); }
};

// One loop over `units` elements in 6 pieces on `seats` seats; play(job) takes and runs its pieces.
template <class Play>
std::vector<std::int64_t> PlayedLoop(std::int64_t units, std::int64_t seats, std::int64_t firstUntaken, Play play) {
    NotedPieces noted;
    const parallel_detail::LoopWork work{&noted, [](void* n, std::int64_t p) { (*static_cast<NotedPieces*>(n))(p); },
                                         nullptr, nullptr};
    parallel_detail::PieceJob job(work, 6);
    job.units = units;
    job.Divide(seats, firstUntaken);
    play(job);
    job.Remember();
    return noted.ran;
}
}  // namespace

// A seat takes its own pieces from the front, then from the back of a seat far behind (one that
// has taken fewer pieces than it has left). The next loop over as many elements hands each seat
// the pieces it ran, up to its fair share, without those the calling thread ran before the team;
// a loop over another count of elements gets even runs, and so does the loop after it.
TEST(PieceLists, NextLoopOverTheSameElementsGivesEachSeatWhatItRan) {
    using Job = parallel_detail::PieceJob;
    constexpr std::int64_t kUnits = 600011;  // no other test's loop
    // Even runs {0, 1} {2, 3} {4, 5}. Seat 0 has taken one of two: seat 2 leaves it its last,
    // and takes both of seat 1, which has not started.
    const auto first = PlayedLoop(kUnits, 3, 0, [](Job& job) {
        job.RunTaken(0, job.Take(job.runs[0], true));
        job.RunPieces(2);
        job.RunPieces(0);
        job.RunPieces(1);
    });
    EXPECT_EQ(first, (std::vector<std::int64_t>{0, 4, 5, 3, 2, 1}));
    // Seat 2 keeps its fair two of the four it ran: 2 and 3 go back to seat 1. Then it takes the
    // pieces of seats 0 and 1, which have not started.
    const auto second = PlayedLoop(kUnits, 3, 0, [](Job& job) {
        job.RunPieces(2);
        job.RunPieces(1);
        job.RunPieces(0);
    });
    EXPECT_EQ(second, (std::vector<std::int64_t>{4, 5, 1, 0, 3, 2}));
    // Piece 0 ran before the team; seat 2 keeps 4 and 5, the others share 1, 3 and 2: lists
    // {2, 3} {1} {4, 5}. Each seat takes its first piece, then runs its list.
    const auto third = PlayedLoop(kUnits, 3, 1, [](Job& job) {
        for (int seat = 0; seat < 3; ++seat) job.RunTaken(seat, job.Take(job.runs[seat], true));
        for (int seat = 0; seat < 3; ++seat) job.RunPieces(seat);
    });
    EXPECT_EQ(third, (std::vector<std::int64_t>{2, 1, 4, 3, 5}));
    // Lists {0, 2} {1, 3} {4, 5}; seat 2 has taken one of two, so seat 1 leaves it its last.
    const auto fourth = PlayedLoop(kUnits, 3, 0, [](Job& job) {
        job.RunTaken(2, job.Take(job.runs[2], true));
        job.RunPieces(1);
        job.RunPieces(2);
        job.RunPieces(0);
    });
    EXPECT_EQ(fourth, (std::vector<std::int64_t>{4, 1, 3, 2, 0, 5}));
    // Another count of elements: even runs {0, 1, 2} {3, 4, 5}. Seat 1 has taken one of three:
    // seat 0 takes from its back until it has no more left than taken.
    const auto other = PlayedLoop(kUnits + 1, 2, 0, [](Job& job) {
        job.RunTaken(1, job.Take(job.runs[1], true));
        job.RunPieces(0);
        job.RunPieces(1);
    });
    EXPECT_EQ(other, (std::vector<std::int64_t>{3, 0, 1, 2, 5, 4}));
    // That loop came between: the next over kUnits does not recall the fourth's pieces (the loop
    // in between may have moved its rows) and gets even runs {0, 1} {2, 3} {4, 5}.
    const auto fifth = PlayedLoop(kUnits, 3, 0, [](Job& job) {
        for (int seat = 0; seat < 3; ++seat) job.RunTaken(seat, job.Take(job.runs[seat], true));
        for (int seat = 0; seat < 3; ++seat) job.RunPieces(seat);
    });
    EXPECT_EQ(fifth, (std::vector<std::int64_t>{0, 2, 4, 1, 3, 5}));
}

// An operation's chain of loops holds the team: the sleeping team is woken, stays awake past its
// watch time while held and falls asleep once released. With the threads never watching (the
// passive wait policy), on one thread or without the parallel form it holds nothing.
TEST_F(SharedLoops, StepsHoldTheTeamAwakeUntilTheyEnd) {
    omp_set_num_threads(std::max(savedThreads_, 2));
    SetTeamWatchNanoseconds(100000);
    Visits(1000, 1);  // the team made
    ASSERT_TRUE(TeamSettlesAsleep());
    struct Outer;
    struct Inner;
    FreshPace<Outer>();
    FreshPace<Inner>();
    for (parallel_detail::LoopPace* pace : {&parallel_detail::PaceOf<Outer>(), &parallel_detail::PaceOf<Inner>()})
        pace->aloneNsPerUnit.store(1e9);  // far slower without the hold: every held run pays
    {
        ParallelSteps<Outer> steps(true, 1000);
        EXPECT_TRUE(TeamHeld());
        EXPECT_TRUE(TeamBecomes(true));
        for (int watch = 0; watch < 200; ++watch) {
            Advance(100000);
            for (int look = 0; look < 20; ++look) std::this_thread::yield();
        }
        EXPECT_TRUE(TeamAwake()) << "held past 200 watch times";
        {
            ParallelSteps<Inner> inner(true, 1000);
            EXPECT_TRUE(TeamHeld());
        }
        EXPECT_TRUE(TeamHeld()) << "the inner steps released the outer hold";
    }
    EXPECT_FALSE(TeamHeld());
    EXPECT_TRUE(TeamBecomes(false));

    struct Case {
        const char* name;
        std::int64_t watch;
        int threads;
        bool parallel;
    };
    const Case idle[] = {{"passive", 0, 2, true}, {"one thread", 100000, 1, true}, {"serial", 100000, 2, false}};
    for (const Case& c : idle) {
        SetTeamWatchNanoseconds(c.watch);
        omp_set_num_threads(c.threads);
        ParallelSteps<Outer> steps(c.parallel, 1000);
        EXPECT_FALSE(TeamHeld()) << c.name;
    }
}

// The hold is judged as a loop's team is: an operation's first run goes without it, to learn its
// time; after two held runs far slower than that time it goes without for a while (long, for
// losses of many times the time without), then tries again.
TEST_F(SharedLoops, StepsThatDoNotPayGoWithoutTheHold) {
    omp_set_num_threads(std::max(savedThreads_, 2));
    SetTeamWatchNanoseconds(100000);
    struct Site;
    FreshPace<Site>();
    parallel_detail::LoopPace& pace = parallel_detail::PaceOf<Site>();
    std::vector<bool> held;
    for (int run = 0; run < 8; ++run) {
        if (run == 7) pace.aloneRuns.store(0);  // the time without the hold has passed
        ParallelSteps<Site> steps(true, 1000);
        held.push_back(steps.Held());
        Advance(1000);  // the operation's loops: a microsecond
        if (run >= 1) pace.aloneNsPerUnit.store(1e-9);  // without the hold, next to no time
    }
    EXPECT_EQ(held, (std::vector<bool>{false, true, true, false, false, false, false, true}));
}

// Inside the steps a loop too small to wake the sleeping team alone shares its pieces: its first
// piece waits for a piece on another thread, which a loop left on the calling thread would not
// get past for ten seconds.
TEST_F(SharedLoops, StepsShareALoopTooSmallToWakeTheTeam) {
    omp_set_num_threads(std::max(savedThreads_, 2));
    SetTeamWatchNanoseconds(100000);
    SetSmallLoopLimit(100000);
    Visits(1000, 1);
    ASSERT_TRUE(TeamSettlesAsleep());
    constexpr std::int64_t n = 16;
    parallel_detail::LoopPace& pace = parallel_detail::PaceOf<RecordingPieces>();
    pace.nsPerUnit.store(50000.0 / n);  // 50 us: below the sleeping team's limit, far above the watching one's
    pace.aloneRuns.store(0);
    struct Site;
    FreshPace<Site>();
    parallel_detail::PaceOf<Site>().aloneNsPerUnit.store(1e9);
    ParallelSteps<Site> steps(true, n);
    ASSERT_TRUE(steps.Held());
    RecordingPieces pieces(n);
    pieces.waitForOther = true;
    EXPECT_TRUE(RunRecording(pieces, n).empty());
    EXPECT_TRUE(pieces.otherStarted.load()) << "the loop stayed on the calling thread";
    EXPECT_EQ(pieces.pieceCalls.load(), n);
}

// A loop of n pieces (RecordingPieces) with one run left of a verdict that keeps it alone,
// its team made and asleep; a team woken from now on watches long enough to be seen.
void SharedLoops::LastRunAloneOfAVerdict(std::int64_t n) {
    omp_set_num_threads(std::max(savedThreads_, 2));
    SetTeamWatchNanoseconds(100000);
    Visits(1000, 1);  // the team made
    ASSERT_TRUE(TeamSettlesAsleep());
    SetTeamWatchNanoseconds(1000000000);
    SetSmallLoopLimit(100000);
    parallel_detail::LoopPace& pace = parallel_detail::PaceOf<RecordingPieces>();
    pace.aloneRuns.store(1);
    pace.lostUnits.store(n);
}

// The last run a verdict keeps alone wakes the sleeping team, for the trial after it: the trial
// judges a watching team, as the runs that lost had, not the cost of waking it.
TEST_F(SharedLoops, VerdictsLastRunAloneWakesTheTeamForTheTrial) {
    constexpr std::int64_t n = 16;
    ASSERT_NO_FATAL_FAILURE(LastRunAloneOfAVerdict(n));
    RecordingPieces pieces(n);
    EXPECT_EQ(RunRecording(pieces, n), std::vector<std::int64_t>{0});
    EXPECT_TRUE(TeamBecomes(true));
}

// The last run a verdict keeps alone wakes the team as it starts: a wake-up can take as long as
// the run, and the team is up for the trial that follows it.
TEST_F(SharedLoops, VerdictsLastRunAloneWakesTheTeamAsItStarts) {
    constexpr std::int64_t n = 16;
    ASSERT_NO_FATAL_FAILURE(LastRunAloneOfAVerdict(n));
    bool awakeInRun = false;
    RecordingPieces pieces(n);
    parallel_detail::RunPieces(n, n, pieces, [&](std::int64_t) { awakeInRun = TeamBecomes(true); });
    EXPECT_TRUE(awakeInRun);
}

// A verdict's trial that finds the team asleep leaves the verdicts as they were, whether the
// team paid or not: the losses that made the verdict still count, and no new verdict comes.
TEST_F(SharedLoops, VerdictsTrialWithASleepingTeamIsNotJudged) {
    omp_set_num_threads(std::max(savedThreads_, 2));
    SetTeamWatchNanoseconds(0);  // the team sleeps as soon as its work is done
    Visits(1000, 1);  // the team made
    ASSERT_TRUE(TeamSettlesAsleep());
    SetSmallLoopLimit(100000);
    constexpr std::int64_t n = 16;
    parallel_detail::LoopPace& pace = parallel_detail::PaceOf<RecordingPieces>();
    pace.aloneRuns.store(1);
    pace.lostUnits.store(n);
    pace.losses.store(parallel_detail::kLossesBeforeAlone);
    pace.nextAloneRuns.store(8);
    RecordingPieces last(n);
    EXPECT_EQ(RunRecording(last, n), std::vector<std::int64_t>{0}) << "the verdict's last run alone";
    pace.nsPerUnit.store(1e9);  // known to be large: the trial shares from its first piece
    RecordingPieces trial(n);
    EXPECT_TRUE(RunRecording(trial, n).empty()) << "the trial stayed alone";
    EXPECT_EQ(pace.losses.load(), parallel_detail::kLossesBeforeAlone);
    EXPECT_EQ(pace.aloneRuns.load(), 0);
    EXPECT_EQ(pace.nextAloneRuns.load(), 8);
}

// The loops of an operation follow one verdict. Its first two runs, which learn its time, keep
// every loop on the calling thread in one range, even a loop known to be large; an operation
// known to be large shares every loop, even one known to be small (its first piece waits for a
// piece on another thread, which a loop left alone would not get past for ten seconds). An
// error in a shared loop is rethrown and ends the verdict with the scope.
TEST_F(SharedLoops, JointLoopsFollowTheOperationsVerdict) {
    omp_set_num_threads(std::max(savedThreads_, 2));
    SetTeamWatchNanoseconds(100000);
    SetSmallLoopLimit(100000);
    constexpr std::int64_t n = 16;
    parallel_detail::LoopPace& loop = parallel_detail::PaceOf<RecordingPieces>();
    struct Site;
    FreshPace<Site>();
    for (int run = 0; run < 2; ++run) {
        loop.aloneRuns.store(0);
        loop.nsPerUnit.store(1e9);  // alone, this loop would share from its first piece
        JointLoops<Site> passes(true, n);
        EXPECT_TRUE(passes.Alone()) << "run " << run;
        RecordingPieces pieces(n);
        EXPECT_EQ(RunRecording(pieces, n), std::vector<std::int64_t>{0}) << "run " << run;
        for (const std::thread::id id : pieces.ranOn) EXPECT_EQ(id, pieces.caller) << "run " << run;
    }

    parallel_detail::LoopPace& site = parallel_detail::PaceOf<Site>();
    site.aloneNsPerUnit.store(1e9);
    site.priorAloneNsPerUnit.store(1e9);
    loop.nsPerUnit.store(1.0);  // alone, this loop would stay on the calling thread
    {
        JointLoops<Site> passes(true, n);
        RecordingPieces pieces(n);
        pieces.waitForOther = true;
        EXPECT_TRUE(RunRecording(pieces, n).empty());
        EXPECT_TRUE(pieces.otherStarted.load()) << "the loop stayed on the calling thread";
        RecordingPieces failing(n);
        failing.failAt = n - 1;
        EXPECT_THROW(RunRecording(failing, n), QZ_Korvcore_V3::Error);
        EXPECT_EQ(parallel_detail::CurrentJointVerdict(), parallel_detail::JointVerdict::Shared);
        EXPECT_FALSE(passes.Alone());
    }
    EXPECT_EQ(parallel_detail::CurrentJointVerdict(), parallel_detail::JointVerdict::None);
}

// Without the parallel form, on one thread, while every loop is to share (the limit 0) and
// inside another operation's scope, an operation takes no verdict of its own.
TEST_F(SharedLoops, JointLoopsLeaveTheLoopsTheirOwnWayOrTheOuterVerdict) {
    struct Outer;
    struct Inner;
    FreshPace<Outer>();
    FreshPace<Inner>();
    struct Case {
        const char* name;
        bool parallel;
        int threads;
        std::int64_t limit;
    };
    const Case free[] = {{"serial", false, 2, 100000}, {"one thread", true, 1, 100000}, {"limit 0", true, 2, 0}};
    for (const Case& c : free) {
        omp_set_num_threads(c.threads);
        SetSmallLoopLimit(c.limit);
        JointLoops<Outer> passes(c.parallel, 1000);
        EXPECT_EQ(parallel_detail::CurrentJointVerdict(), parallel_detail::JointVerdict::None) << c.name;
        EXPECT_FALSE(passes.Alone()) << c.name;
    }
    omp_set_num_threads(2);
    SetSmallLoopLimit(100000);
    {
        JointLoops<Outer> outer(true, 1000);  // its first run: alone
        ASSERT_EQ(parallel_detail::CurrentJointVerdict(), parallel_detail::JointVerdict::Alone);
        EXPECT_TRUE(outer.Alone());
        parallel_detail::PaceOf<Inner>().aloneNsPerUnit.store(1e9);
        parallel_detail::PaceOf<Inner>().priorAloneNsPerUnit.store(1e9);
        {
            JointLoops<Inner> inner(true, 1000);
            EXPECT_EQ(parallel_detail::CurrentJointVerdict(), parallel_detail::JointVerdict::Alone);
            EXPECT_TRUE(inner.Alone()) << "the outer verdict holds inside";
        }
        EXPECT_EQ(parallel_detail::CurrentJointVerdict(), parallel_detail::JointVerdict::Alone) << "the inner scope ended it";
    }
    EXPECT_EQ(parallel_detail::CurrentJointVerdict(), parallel_detail::JointVerdict::None);
}

// The first shared run after runs alone pays for moving the rows into the team's caches and is
// not judged: an operation whose shared runs are far slower than alone goes back to the calling
// thread after the two judged runs that follow it, not after the first two.
TEST_F(SharedLoops, JointLoopsJudgeNotTheRunThatMovesTheRows) {
    omp_set_num_threads(std::max(savedThreads_, 2));
    SetTeamWatchNanoseconds(100000);
    SetSmallLoopLimit(1);
    struct Site;
    FreshPace<Site>();
    parallel_detail::LoopPace& site = parallel_detail::PaceOf<Site>();
    std::vector<bool> shared;
    for (int run = 0; run < 6; ++run) {
        if (run == 2) {
            site.aloneNsPerUnit.store(0.01);  // 10 ns for 1000 elements: every shared run loses
            site.priorAloneNsPerUnit.store(0.01);
        }
        JointLoops<Site> passes(true, 1000);
        shared.push_back(parallel_detail::CurrentJointVerdict() == parallel_detail::JointVerdict::Shared);
        Advance(1000);  // the operation's loops: a microsecond
    }
    EXPECT_EQ(shared, (std::vector<bool>{false, false, true, true, true, false}));
}

// An operation far below the team's limit runs alone without reading the clock, but still times
// one run in kTimedSmallRuns (an operation whose work grew would otherwise never learn it), and
// every run, timed or not, ends its verdict with its scope.
TEST_F(SharedLoops, JointLoopsOfASmallOperationTimeOneRunInSeveral) {
    omp_set_num_threads(std::max(savedThreads_, 2));
    SetTeamWatchNanoseconds(100000);
    SetSmallLoopLimit(100000);
    struct Site;
    FreshPace<Site>();
    parallel_detail::LoopPace& site = parallel_detail::PaceOf<Site>();
    constexpr double kSentinel = 1e-6;  // 1 ns for a million elements: far below any limit
    constexpr int kRuns = 4 * parallel_detail::kTimedSmallRuns;
    int timed = 0;
    for (int run = 0; run < kRuns; ++run) {
        site.aloneNsPerUnit.store(kSentinel);
        site.priorAloneNsPerUnit.store(kSentinel);
        {
            JointLoops<Site> passes(true, 1000);
            EXPECT_EQ(parallel_detail::CurrentJointVerdict(), parallel_detail::JointVerdict::Alone) << "run " << run;
        }
        EXPECT_EQ(parallel_detail::CurrentJointVerdict(), parallel_detail::JointVerdict::None) << "run " << run;
        if (site.aloneNsPerUnit.load() != kSentinel) ++timed;
    }
    EXPECT_EQ(timed, kRuns / parallel_detail::kTimedSmallRuns);
}
