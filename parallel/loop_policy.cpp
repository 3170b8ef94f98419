// The policy of the parallel loops: for each run, whether its pieces stay on the calling thread
// or go to the thread team, learnt from the times of its earlier runs on the loops' clock.
//
// The calling thread runs the first piece alone and times it: a loop that one thread finishes
// sooner than the team can be woken (a small image, or a cheap loop over an image in the cache)
// goes on without the team, with the same error handling, the rest in one range.
// Each loop (each body type) remembers its pace from its last run, so a loop known to lie far
// above that limit skips the lone first piece: with a piece per thread (strips) the team would
// wait for it, and with two pieces the loop would be serial; a steady loop (LoopCost) known to
// lie far below it skips the probe too and runs in one range on the calling thread.
// A loop also remembers whether the team paid off: when its pieces, shared, twice in a row took
// nearly as long as the calling thread alone would have (the team's threads did not get to run:
// a machine busy with other processes; or pieces whose set-up costs as much as the team saves),
// its next runs stay on the calling thread, in one range, before it tries the team again.

#include <algorithm>
#include <atomic>
#include <limits>

#include "base/error.h"
#include "parallel/loop_clock.h"
#include "parallel/loop_pace.h"
#include "parallel/parallel_loop.h"
#include "parallel/piece_lists.h"
#include "parallel/thread_team.h"

namespace QZ_Korvcore_V3 {

namespace parallel_detail {

// ---- What a loop learns.

void LoopPace::Learn(std::int64_t pieceNs, std::int64_t pieces, std::int64_t units) {
    if (pieceNs >= 0 && units > 0)
        nsPerUnit.store(static_cast<double>(pieceNs) * static_cast<double>(pieces) / static_cast<double>(units),
                        std::memory_order_relaxed);
}

void LoopPace::LearnAlone(std::int64_t ns, std::int64_t units, bool recheck) {
    Learn(ns, 1, units);
    if (units <= 0) return;
    sharedNsSinceAlone.store(0.0, std::memory_order_relaxed);
    if (!recheck) keepingTeam.store(false, std::memory_order_relaxed);
    priorAloneNsPerUnit.store(
        aloneNsPerUnit.exchange(static_cast<double>(ns) / static_cast<double>(units), std::memory_order_relaxed),
        std::memory_order_relaxed);
    aloneUnits.store(units, std::memory_order_relaxed);
}

bool LoopPace::WakesTeam() const {
    return nextAloneRuns.load(std::memory_order_relaxed) == kFirstAloneRuns ||
           aloneRuns.load(std::memory_order_relaxed) == 0;
}

double LoopPace::SteadyAloneNs(std::int64_t units) const {
    return std::min(aloneNsPerUnit.load(std::memory_order_relaxed),
                    priorAloneNsPerUnit.load(std::memory_order_relaxed)) *
           static_cast<double>(units);
}

double LoopPace::OneThreadNs(std::int64_t pieceNs, double units, std::int64_t runUnits, LoopCost cost) const {
    const double pace = aloneNsPerUnit.load(std::memory_order_relaxed);
    const double paceUnits = static_cast<double>(aloneUnits.load(std::memory_order_relaxed));
    const double byPace = pace * units;
    const double run = static_cast<double>(runUnits);
    if (cost == LoopCost::Steady && pace > 0.0 && run <= kPaceMargin * paceUnits && paceUnits <= kPaceMargin * run)
        return byPace;
    return std::max(static_cast<double>(pieceNs), byPace);
}

bool LoopPace::StaysAlone(std::int64_t units) {
    const int left = aloneRuns.load(std::memory_order_relaxed);
    if (left <= 0) return false;
    if (static_cast<double>(units) > kPaceMargin * static_cast<double>(lostUnits.load(std::memory_order_relaxed)))
        return false;
    aloneRuns.store(left - 1, std::memory_order_relaxed);
    if (left == 1) {
        trialDue.store(true, std::memory_order_relaxed);
        backFromAlone.store(2, std::memory_order_relaxed);
    }
    return true;
}

bool LoopPace::TimesSmallRun() {
    const int run = smallRunsUntimed.load(std::memory_order_relaxed);
    smallRunsUntimed.store((run + 1) % kTimedSmallRuns, std::memory_order_relaxed);
    return run == 0;
}

bool LoopPace::Rechecks() {
    const int left = recheckRuns.load(std::memory_order_relaxed);
    if (left <= 0) return false;
    recheckRuns.store(left - 1, std::memory_order_relaxed);
    if (left == 1) backFromAlone.store(2, std::memory_order_relaxed);
    return true;
}

bool LoopPace::CountShared(std::int64_t teamNs, double alone) {
    const int stage = backFromAlone.load(std::memory_order_relaxed);
    if (stage == 2) {
        backFromAlone.store(1, std::memory_order_relaxed);
        return false;
    }
    if (stage == 1) {
        backFromAlone.store(0, std::memory_order_relaxed);
        const int every = recheckEvery.load(std::memory_order_relaxed);
        recheckEvery.store(5.0 * static_cast<double>(teamNs) < 4.0 * alone ? std::min(2 * every, kMostRecheck)
                                                                           : kFirstRecheck,
                           std::memory_order_relaxed);
    }
    const double since = sharedNsSinceAlone.load(std::memory_order_relaxed) + static_cast<double>(teamNs);
    sharedNsSinceAlone.store(since, std::memory_order_relaxed);
    // Only a team that pays is kept on a stale time alone; one that loses is judged alone by
    // its own verdicts, and a recheck in their midst would only add runs alone.
    if (alone > 0.0 && teamPaid.load(std::memory_order_relaxed) &&
        since >= static_cast<double>(recheckEvery.load(std::memory_order_relaxed)) * alone)
        recheckRuns.store(kRecheckRuns, std::memory_order_relaxed);
    return true;
}

bool LoopPace::JudgesRun(bool teamAwake) {
    if (!trialDue.load(std::memory_order_relaxed)) return true;
    return !trialDue.exchange(false, std::memory_order_relaxed) || teamAwake;
}

void LoopPace::Judge(std::int64_t teamNs, std::int64_t pieceNs, double units, std::int64_t runUnits,
                     LoopCost cost) {
    const double alone = OneThreadNs(pieceNs, units, runUnits, cost);
    const int sinceLarge = runsSinceLargeLoss.load(std::memory_order_relaxed) + 1;
    if (sinceLarge <= kLargeLossWindow) runsSinceLargeLoss.store(sinceLarge, std::memory_order_relaxed);
    const bool paid = 5.0 * static_cast<double>(teamNs) < 4.0 * alone;
    teamPaid.store(paid, std::memory_order_relaxed);
    if (!paid) keepingTeam.store(false, std::memory_order_relaxed);
    if (paid) {
        losses.store(0, std::memory_order_relaxed);
        nextAloneRuns.store(kFirstAloneRuns, std::memory_order_relaxed);
        return;
    }
    lostUnits.store(runUnits, std::memory_order_relaxed);
    const int runs = nextAloneRuns.load(std::memory_order_relaxed);
    const double excess = alone > 0.0 ? (static_cast<double>(teamNs) - alone) / alone : 0.0;
    if (excess > 1.0) {
        // One large loss alone says nothing of the next run: a host that stopped a team thread
        // once, on a quiet machine. Two close together are a machine busy with other work,
        // where such losses cost more than many runs that pay save.
        const double previous = lastLargeLoss.exchange(excess, std::memory_order_relaxed);
        runsSinceLargeLoss.store(0, std::memory_order_relaxed);
        if (sinceLarge <= kLargeLossWindow) {
            const double byLoss =
                std::min(kTrialShare * std::min(excess, previous), static_cast<double>(kMostRunsAfterLoss));
            aloneRuns.store(std::max(runs, static_cast<int>(byLoss)), std::memory_order_relaxed);
            nextAloneRuns.store(std::min(2 * runs, kMostAloneRuns), std::memory_order_relaxed);
            return;
        }
    }
    if (losses.fetch_add(1, std::memory_order_relaxed) + 1 < kLossesBeforeAlone) return;
    aloneRuns.store(runs, std::memory_order_relaxed);
    nextAloneRuns.store(std::min(2 * runs, kMostAloneRuns), std::memory_order_relaxed);
}

LoopPace& NewLoopPace() { return *new LoopPace; }  // kept for the process's life

// ---- The limits and the stream of loops.

namespace {

// Below this many nanoseconds of work on one thread a loop stays on the calling thread: about
// what waking the sleeping team costs. A team still watching for work takes it at once, so then
// the loop stays alone only below a tenth of it (10 microseconds by default).
std::atomic<std::int64_t> smallLoopNanoseconds{100000};
constexpr std::int64_t kAwakeTeamCheaper = 10;

std::atomic<unsigned> loopRules{kAllLoopRules};
bool RuleOn(unsigned rule) { return (loopRules.load(std::memory_order_relaxed) & rule) != 0; }

std::atomic<std::int64_t> lastLoopEndNs{std::numeric_limits<std::int64_t>::min() / 2};

// Marks the end of a paced loop when it leaves scope: at atNs, when the loop read the clock as it
// ended, else now: a clock read is a noticeable share of a small loop. An untimed run of a small
// loop (`unmarked`) leaves the last mark: the runs timed among it, one in kTimedSmallRuns, and the
// loops around it keep marking the stream.
struct LoopEndMark {
    std::int64_t atNs = -1;
    bool unmarked = false;
    ~LoopEndMark() {
        if (!unmarked) SetLastLoopEndNs(atNs >= 0 ? atNs : LoopClockNs());
    }
};

// Wakes the team for work about to come; a team that cannot grow now only leaves that work alone.
void WakeTeamForNext(int helpers) noexcept {
    try {
        WakeTeam(helpers);
    } catch (...) {
    }
}

thread_local JointVerdict jointVerdict = JointVerdict::None;

// ---- The forms of a run.

// The first piece, run the way the team runs pieces and timed; when all pieces take less than
// `small` nanoseconds at that pace, goingAlone(their nanoseconds) is told and the others run in
// one range on the calling thread. True then; otherwise `taken` pieces are done and the team
// takes the others. With `confirm` (a loop remembered as small), a first piece that looks large
// is checked by a second one, the faster of the two giving the pace: one interruption of the
// calling thread, a few microseconds, would otherwise send a loop of one microsecond to the
// team, and keep its threads watching.
template <class AloneHook>
bool RunSmall(PieceJob& job, std::int64_t small, bool confirm, AloneHook& goingAlone, std::int64_t& taken) noexcept {
    DeferredSlotScope scope(job.slot);
    const std::int64_t tries = confirm ? 2 : 1;
    std::int64_t ns = -1;
    for (taken = 0; taken < tries && (ns < 0 || ns * job.pieces >= small);) {
        const std::int64_t start = LoopClockNs();
        job.RunPiece(taken++);
        const std::int64_t pieceNs = LoopClockNs() - start;
        ns = ns < 0 ? pieceNs : std::min(ns, pieceNs);
    }
    job.firstNs = ns;
    if (taken == job.pieces) return true;
    if (ns * job.pieces >= small) return false;
    goingAlone(static_cast<double>(ns * job.pieces));
    job.RunRest(taken);
    return true;
}

// The whole loop on the calling thread in one range.
void RunWhole(PieceJob& job) noexcept {
    DeferredSlotScope scope(job.slot);
    job.RunRest(0);
}

// The same, timed for the loop's pace; returns when it ended (on the loops' clock).
std::int64_t RunAlone(PieceJob& job, LoopPace& pace, std::int64_t units, bool recheck = false) noexcept {
    const std::int64_t start = LoopClockNs();
    RunWhole(job);
    const std::int64_t end = LoopClockNs();
    pace.LearnAlone(end - start, units, recheck);
    return end;
}

// The pieces shared with `helpers` team threads.
void RunShared(PieceJob& job, std::int64_t helpers) {
    job.Divide(helpers + 1, 0);
    if (RunWithHelpers(static_cast<int>(helpers), &PieceJob::Share, &job)) job.Remember();
}

}  // namespace

std::int64_t AwakeTeamSmallLoop(std::int64_t small) {
    return std::max(small / kAwakeTeamCheaper, std::min<std::int64_t>(small, 1));
}

std::int64_t LastLoopEndNs() { return lastLoopEndNs.load(std::memory_order_relaxed); }
void SetLastLoopEndNs(std::int64_t ns) { lastLoopEndNs.store(ns, std::memory_order_relaxed); }

bool InLoopStream(std::int64_t nowNs) { return nowNs - LastLoopEndNs() < TeamWatchNanoseconds(); }

bool JointVerdictAlone() { return jointVerdict == JointVerdict::Alone; }
JointVerdict CurrentJointVerdict() { return jointVerdict; }

std::int64_t PieceSize(std::int64_t n, std::int64_t minPiece) {
    constexpr std::int64_t kLinePiecesFrom = 16 * kLineGrain;
    const std::int64_t wanted = std::int64_t{std::max(omp_get_max_threads(), 1)} * kPiecesPerThread;
    const std::int64_t size = std::max<std::int64_t>({(n + wanted - 1) / wanted, minPiece, 1});
    return size < kLinePiecesFrom ? size : (size + kLineGrain - 1) / kLineGrain * kLineGrain;
}

// ---- One run of a loop.

void RunLoop(LoopPace& pace, std::int64_t pieces, std::int64_t units, LoopCost cost, const LoopWork& work) {
    PieceJob job(work, pieces);
    if (InParallelRegion()) {
        job.RunRest(0);  // the enclosing operation rethrows
        return;
    }
    job.slot = CurrentDeferredSlot();
    job.units = units;
    const std::int64_t helpers = std::min<std::int64_t>(omp_get_max_threads() - 1, pieces - 1);
    if (helpers <= 0) {
        // One thread or one piece: the serial form.
        RunWhole(job);
        return RethrowDeferred();
    }
    // The operation's verdict, where one holds for all its loops.
    if (jointVerdict == JointVerdict::Alone) {
        RunWhole(job);
        return RethrowDeferred();
    }
    if (jointVerdict == JointVerdict::Shared) {
        RunShared(job, helpers);
        return RethrowDeferred();
    }
    const std::int64_t sleepingSmall = smallLoopNanoseconds.load(std::memory_order_relaxed);
    const std::int64_t awakeSmall = AwakeTeamSmallLoop(sleepingSmall);
    // A held team is awake or being woken: its threads join the loop as they come. A steady
    // loop, whose verdicts judge the team against its own runs alone, takes a team one of whose
    // threads watches; another loop's verdict can credit a team that shares it with time it does
    // not save (a loop whose every piece pays a set-up), so it waits for the whole team.
    const bool teamAwake = TeamAwake(cost == LoopCost::Steady) || TeamHeld();
    const std::int64_t small = teamAwake ? awakeSmall : sleepingSmall;
    // The pace rules hold unless every loop is to share its pieces (small is 0).
    const bool paced = small > 0;
    LoopEndMark endMark;
    // A loop that stays alone only because the team sleeps, one a watching team would share
    // (so were its last two runs alone) and whose team paid since its last verdict, wakes the
    // team as it starts when it comes in a stream: the next loop finds the team watching. A loop
    // on its own (a command now and then) leaves it asleep: the wake-up would cost it a system
    // call and the team a watch for nothing.
    const bool teamSleeps = small > awakeSmall && RuleOn(kLoopWakeAhead);
    const bool verdicts = paced && RuleOn(kLoopVerdicts);
    const auto wakeForNext = [&](double aloneNs) {
        const double wakeFrom = kPaceMargin * static_cast<double>(awakeSmall);
        if (teamSleeps && aloneNs >= wakeFrom && pace.SteadyAloneNs(units) >= wakeFrom && pace.WakesTeam() &&
            InLoopStream(LoopClockNs())) {
            WakeTeamForNext(static_cast<int>(helpers));
        }
    };
    if (verdicts && cost == LoopCost::Steady && pace.Rechecks()) {
        // A recheck's last run alone wakes the team for the shared run that follows.
        if (pace.recheckRuns.load(std::memory_order_relaxed) == 0) WakeTeamForNext(static_cast<int>(helpers));
        endMark.atNs = RunAlone(job, pace, units, true);
        return RethrowDeferred();
    }
    if (verdicts && pace.StaysAlone(units)) {
        // The last run alone wakes the team: the trial that follows judges a watching team, as
        // the runs that lost had one, not the cost of waking it. Woken as the run starts, the
        // team is up when the trial comes (a wake-up can take as long as the run); woken again
        // as it ends, should the run have outlasted the team's watch.
        const bool last = pace.aloneRuns.load(std::memory_order_relaxed) == 0;
        if (last) WakeTeamForNext(static_cast<int>(helpers));
        endMark.atNs = RunAlone(job, pace, units);
        if (last) WakeTeam(static_cast<int>(helpers));
        return RethrowDeferred();
    }
    const bool judged = !paced || pace.JudgesRun(teamAwake);
    bool timed = paced;
    if (timed) {
        const double estimate = pace.nsPerUnit.load(std::memory_order_relaxed) * static_cast<double>(units);
        // A loop that was small keeps its probe, unless it is steady: one body's elements can
        // cost far more in the next run (a larger mask), and the probe finds that out after one
        // or two pieces.
        // A steady loop whose last shared run paid keeps a watching team without a probe, while
        // its runs alone reach the watching team's limit and its pace is not far below it: its
        // rows lie in the team's caches, where a piece from the calling thread's own cache makes
        // it look small; alone it would then fetch the other rows from the other caches (across
        // chips on these processors) and send them back with its next shared run, each run
        // slower than either form. Each shared run is judged: one that does not pay ends this.
        // A recheck's runs alone (below the limit, perhaps) do not end it either.
        const bool keepsTeam = cost == LoopCost::Steady && teamAwake &&
                               pace.teamPaid.load(std::memory_order_relaxed) &&
                               (pace.keepingTeam.load(std::memory_order_relaxed) ||
                                pace.SteadyAloneNs(units) >= static_cast<double>(small)) &&
                               kPaceMargin * estimate >= static_cast<double>(small);
        pace.keepingTeam.store(keepsTeam, std::memory_order_relaxed);
        if (keepsTeam || estimate >= kPaceMargin * static_cast<double>(small)) {
            // Known to be large: no probe; the caller's first piece among the team's gives the pace.
            timed = false;
            job.timeFirst = true;
        } else if (cost == LoopCost::Steady && estimate > 0.0 &&
                   kPaceMargin * estimate < static_cast<double>(small)) {
            // Known to be small and steady: the whole loop alone, timed now and then.
            wakeForNext(estimate);
            if (pace.TimesSmallRun()) {
                endMark.atNs = RunAlone(job, pace, units);
            } else {
                endMark.unmarked = true;
                RunWhole(job);
            }
            return RethrowDeferred();
        }
    }
    std::int64_t first = 0;
    if (timed) {
        const bool knownSmall = pace.nsPerUnit.load(std::memory_order_relaxed) > 0.0;
        const std::int64_t start = LoopClockNs();
        const bool alone = RunSmall(job, small, knownSmall, wakeForNext, first);
        if (alone) {
            pace.LearnAlone(LoopClockNs() - start, units);
            return RethrowDeferred();
        }
        pace.Learn(job.firstNs, pieces, units);
    }
    job.Divide(helpers + 1, first);
    const std::int64_t start = LoopClockNs();
    const bool shared = RunWithHelpers(static_cast<int>(helpers), &PieceJob::Share, &job);
    const std::int64_t teamNs = LoopClockNs() - start;
    if (shared) job.Remember();
    if (job.timeFirst) pace.Learn(job.firstNs, pieces, units);
    if (verdicts && shared && job.firstNs >= 0 && judged) {
        const std::int64_t pieceNs = job.firstNs * (pieces - first);
        const double sharedUnits =
            static_cast<double>(units) * static_cast<double>(pieces - first) / static_cast<double>(pieces);
        if (cost != LoopCost::Steady || pace.CountShared(teamNs, pace.OneThreadNs(pieceNs, sharedUnits, units, cost)))
            pace.Judge(teamNs, pieceNs, sharedUnits, units, cost);
    }
    RethrowDeferred();
}

// ---- The operation scopes. Each judges its runs as a loop's team is judged: a run alone is its
// pace, a run with the team is judged against that pace.

StepsScope::StepsScope(LoopPace& pace, bool parallel, std::int64_t units) {
    if (!parallel || InParallelRegion() || omp_get_max_threads() <= 1 || TeamWatchNanoseconds() == 0) return;
    verdicts_ = RuleOn(kLoopVerdicts);
    held_ = pace.aloneNsPerUnit.load(std::memory_order_relaxed) > 0.0 && !(verdicts_ && pace.StaysAlone(units)) &&
            HoldTeam(omp_get_max_threads() - 1);
    pace_ = &pace;
    units_ = units;
    startNs_ = LoopClockNs();
}

StepsScope::~StepsScope() {
    if (pace_ == nullptr) return;
    if (held_) ReleaseTeam();
    const std::int64_t ns = LoopClockNs() - startNs_;
    if (!held_) pace_->LearnAlone(ns, units_);
    else if (verdicts_) pace_->Judge(ns, 0, static_cast<double>(units_), units_);
}

JointScope::JointScope(LoopPace& pace, bool parallel, std::int64_t units) {
    const std::int64_t sleepingSmall = smallLoopNanoseconds.load(std::memory_order_relaxed);
    const int helpers = omp_get_max_threads() - 1;
    if (!parallel || InParallelRegion() || helpers <= 0 || sleepingSmall <= 0 || jointVerdict != JointVerdict::None ||
        !RuleOn(kJointVerdicts))
        return;
    verdicts_ = RuleOn(kLoopVerdicts);
    const std::int64_t awakeSmall = AwakeTeamSmallLoop(sleepingSmall);
    const double aloneNs = pace.SteadyAloneNs(units);
    bool shared = false;
    if (aloneNs > 0.0 && verdicts_ && pace.Rechecks()) {
        // A recheck of the time alone (see LoopPace); its last run wakes the team for the next.
        recheck_ = true;
        if (pace.recheckRuns.load(std::memory_order_relaxed) == 0) WakeTeamForNext(helpers);
    } else if (aloneNs > 0.0 && !(verdicts_ && pace.StaysAlone(units))) {
        const bool awake = TeamAwake(true) || TeamHeld();
        shared = aloneNs >= static_cast<double>(awake ? awakeSmall : sleepingSmall);
        // Alone only because the team sleeps, in a stream of operations: the next one finds
        // it watching.
        if (!shared && !awake && RuleOn(kLoopWakeAhead) && aloneNs >= kPaceMargin * static_cast<double>(awakeSmall) && pace.WakesTeam() &&
            InLoopStream(LoopClockNs()))
            WakeTeamForNext(helpers);
    } else if (aloneNs > 0.0 && verdicts_ && pace.aloneRuns.load(std::memory_order_relaxed) == 0) {
        // The last run alone of a verdict: the trial that follows judges a watching team.
        WakeTeamForNext(helpers);
    }
    jointVerdict = shared ? JointVerdict::Shared : JointVerdict::Alone;
    pace_ = &pace;
    units_ = units;
    // An operation far below even a watching team's limit stays alone whatever the team does:
    // like a small steady loop it times one run in kTimedSmallRuns, and its untimed runs read
    // no clock.
    const bool small =
        !shared && !recheck_ && aloneNs > 0.0 && kPaceMargin * aloneNs < static_cast<double>(awakeSmall);
    if (small && !pace.TimesSmallRun()) return;
    timed_ = true;
    startNs_ = LoopClockNs();
}

JointScope::~JointScope() {
    if (pace_ == nullptr) return;
    const bool shared = jointVerdict == JointVerdict::Shared;
    jointVerdict = JointVerdict::None;
    if (!timed_) {
        pace_->lastRunAlone.store(true, std::memory_order_relaxed);
        return;  // an untimed small run: no end mark, as for a small steady loop
    }
    // The first shared run after runs alone moves the image's rows into the team's caches:
    // it is not judged.
    const bool movedRows = shared && pace_->lastRunAlone.exchange(false, std::memory_order_relaxed);
    if (!shared) pace_->lastRunAlone.store(true, std::memory_order_relaxed);
    std::int64_t endNs = -1;
    if (!shared) {
        endNs = LoopClockNs();
        pace_->LearnAlone(endNs - startNs_, units_, recheck_);
    } else {
        const std::int64_t now = LoopClockNs();
        const bool counted = pace_->CountShared(
            now - startNs_, pace_->aloneNsPerUnit.load(std::memory_order_relaxed) * static_cast<double>(units_));
        if (counted && !movedRows && verdicts_) {
            endNs = LoopClockNs();
            pace_->Judge(endNs - startNs_, 0, static_cast<double>(units_), units_);
        }
    }
    SetLastLoopEndNs(endNs >= 0 ? endNs : LoopClockNs());
}

}  // namespace parallel_detail

std::int64_t SmallLoopLimit() { return parallel_detail::smallLoopNanoseconds.load(); }

void SetSmallLoopLimit(std::int64_t nanoseconds) {
    parallel_detail::smallLoopNanoseconds.store(std::max<std::int64_t>(nanoseconds, 0));
}

unsigned LoopRules() { return parallel_detail::loopRules.load(); }
void SetLoopRules(unsigned rules) { parallel_detail::loopRules.store(rules & kAllLoopRules); }

}  // namespace QZ_Korvcore_V3
