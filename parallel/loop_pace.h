#pragma once
// What the parallel loops' policy learns of each loop and operation from the times of its runs:
// its pace, and its verdicts on whether the team pays. The policy (loop_policy.cpp) keeps one per
// loop body and per operation scope; its tests drive them with times of their own.

#include <atomic>
#include <cstdint>

#include "parallel/parallel_loop.h"

namespace QZ_Korvcore_V3::parallel_detail {

// After how many shared runs in a row that did not pay a loop stays alone, and for how many runs
// then: the first time, then twice as many each time the team loses again, up to the last. Each
// verdict ends in a trial of two shared runs; for a loop whose team keeps losing, the last figure
// bounds what those trials cost over one thread.
inline constexpr int kLossesBeforeAlone = 2;
inline constexpr int kFirstAloneRuns = 4;
inline constexpr int kMostAloneRuns = 256;
// A loss of more than one thread's time again (a team thread the host stopped in its piece) is
// a large loss. Another within this many shared runs is a verdict of its own: the loop then stays
// alone until its runs have taken this many times the smaller of the two losses, at most the
// last figure of runs.
inline constexpr int kLargeLossWindow = 16;
inline constexpr double kTrialShare = 10.0;
inline constexpr int kMostRunsAfterLoss = 1 << 16;

// A steady loop that shares its pieces run after run is judged against its last run alone,
// which may lie far back: a run taken cold, on a busy machine, or the first after shared runs
// (its rows then come from the other processors' caches, several times as slow) makes any team
// look fast, and a team slower than the loop alone kept sharing. Once its judged shared runs
// have taken as long as this many runs alone, it runs alone twice (the second finds its rows in
// its own cache): the two runs cost at most a thirty-second part of the time shared. A team that
// then still pays waits twice as long for the next check, up to the last figure.
inline constexpr int kFirstRecheck = 64;
inline constexpr int kMostRecheck = 4096;
inline constexpr int kRecheckRuns = 2;

// A steady loop known to be small times one run alone in this many.
inline constexpr int kTimedSmallRuns = 8;

// How far from the limit an estimate must lie to be trusted without a probe: the elements of
// one loop need not cost alike from run to run (rows of another width).
inline constexpr double kPaceMargin = 2.0;

// A loop's pace at its last run: nanoseconds of one thread per piece, scaled to the loop's
// `units` (its elements), so that a run over another count of elements can be estimated. 0
// before the first timed run. Relaxed: a stale pace only costs one probe or one dispatch, a
// stale verdict one run in the other form.
struct LoopPace {
    std::atomic<double> nsPerUnit{0.0};
    // The pace of the last run on the calling thread alone (0: none yet), and its elements.
    std::atomic<double> aloneNsPerUnit{0.0};
    std::atomic<std::int64_t> aloneUnits{0};
    std::atomic<double> priorAloneNsPerUnit{0.0};  // the run alone before it
    std::atomic<int> losses{0};  // shared runs in a row that did not pay
    std::atomic<int> aloneRuns{0};  // runs left that stay on the calling thread
    std::atomic<int> nextAloneRuns{kFirstAloneRuns};
    std::atomic<std::int64_t> lostUnits{0};  // the elements of the last run that did not pay
    std::atomic<int> runsSinceLargeLoss{kLargeLossWindow + 1};  // shared runs, counted up to past the window
    std::atomic<double> lastLargeLoss{0.0};  // by how many times one thread's time the last large loss lost
    std::atomic<bool> teamPaid{false};  // the last judged shared run paid
    std::atomic<bool> trialDue{false};  // a verdict's runs alone are spent: the next run is its trial
    // The recheck of a steady loop's time alone: the time of its judged shared runs since its
    // last run alone, how many runs alone that time is to reach, and its runs alone left.
    std::atomic<double> sharedNsSinceAlone{0.0};
    std::atomic<int> recheckEvery{kFirstRecheck};
    std::atomic<int> recheckRuns{0};
    // The shared runs of a steady loop still to be seen after a recheck or a verdict's runs
    // alone: 2, the first, which moves the rows back into the team's caches (a cost the runs
    // that follow do not pay: such trials lost again and again, and a loop the team sped up
    // twice stayed alone); 1, the next, which tells whether the team pays.
    std::atomic<int> backFromAlone{0};
    // The loop keeps a watching team without a probe: a recheck's runs alone do not end that,
    // only a judged run that did not pay or another run alone.
    std::atomic<bool> keepingTeam{false};
    std::atomic<int> smallRunsUntimed{0};  // runs of a steady small loop since its last timed one
    // Whether the last run of an operation scope (JointLoops) stayed alone: its first shared run
    // after runs alone moves the image's rows into the team's caches and is not judged.
    std::atomic<bool> lastRunAlone{true};

    // The pace of a run whose timed pieces took pieceNs each, `pieces` of them over `units`.
    void Learn(std::int64_t pieceNs, std::int64_t pieces, std::int64_t units);
    // A run on the calling thread alone took ns for `units` elements; `recheck`: one of a
    // steady loop's rechecks of its time alone.
    void LearnAlone(std::int64_t ns, std::int64_t units, bool recheck = false);

    // Whether a loop that runs alone only because the team sleeps wakes it for its next run:
    // while its team pays, and from a verdict that kept it alone to the next shared run that
    // paid only once the verdict's runs alone are spent, for its trial. The team the verdict's
    // last run wakes may not be up when the trial comes; a loop that then ran alone on the
    // sleeping team's limit and woke no one would never be tried again.
    bool WakesTeam() const;

    // The shorter of what the last two runs alone would take for `units` elements (0 before the
    // second): one run the host interrupted does not make a small loop look large.
    double SteadyAloneNs(std::int64_t units) const;

    // What one thread would take for `units` of a run over runUnits elements. For a steady loop
    // the last run alone tells best when it was about as large: a piece timed while the team
    // shares the memory bus runs slower than alone, and its estimate would credit the team with
    // time it did not save. Otherwise the larger of the two: a cheap first piece (rows with
    // nothing to do) must not make the team look slow, nor a run alone with a smaller mask or
    // over an image still in the cache.
    double OneThreadNs(std::int64_t pieceNs, double units, std::int64_t runUnits, LoopCost cost) const;

    // True, and one run fewer left, while a run over `units` elements stays on the calling
    // thread. The verdict holds for runs about as large as those that lost: a run over far more
    // elements (the same loop over a larger image) shares its pieces as usual.
    bool StaysAlone(std::int64_t units);

    // Whether a steady loop known to be small times this run alone: the first of every
    // kTimedSmallRuns. Far from the limit its pace changes nothing from run to run, while the two
    // clock reads of a timed run are a large share of a small loop.
    bool TimesSmallRun();

    // True, and one run fewer left, while a steady loop rechecks its time alone.
    bool Rechecks();

    // Counts a shared run of a steady loop that took teamNs against `alone` on one thread, and
    // tells whether it is judged: not the first back from runs alone. The next one sets how
    // long to wait for the next recheck.
    bool CountShared(std::int64_t teamNs, double alone);

    // Whether a run that does not stay alone is judged when it shares its pieces: not the trial of
    // a verdict that finds the team asleep. Its time would be the wake-up, which the runs that
    // lost, with a watching team, did not pay: such a trial lost again and again, and the loop
    // stayed alone for good. The trial wakes the team, and the run after it is judged.
    bool JudgesRun(bool teamAwake);

    // The team shared `units` of the loop's `runUnits` elements in teamNs; one thread would have
    // taken pieceNs for them at the pace of the timed piece. A run that saved less than a fifth of
    // the time one thread takes (OneThreadNs) does not pay.
    void Judge(std::int64_t teamNs, std::int64_t pieceNs, double units, std::int64_t runUnits,
               LoopCost cost = LoopCost::Varies);
};

// The verdict of the operation (JointLoops) whose loops the calling thread runs now: all on the
// calling thread, all shared with the team, or none (each loop decides for itself).
enum class JointVerdict : std::uint8_t { None, Alone, Shared };
JointVerdict CurrentJointVerdict();

// The limit of the loops' small-loop rule for a team that is watching, of a limit of `small` for
// a sleeping team: a tenth of it.
std::int64_t AwakeTeamSmallLoop(std::int64_t small);

// When the last paced loop ended, on the loops' clock. Loops that follow one another within the
// team's watch time come in a stream (a script, a chain of operations, frames), where a team
// woken now is still watching when the next loop starts.
std::int64_t LastLoopEndNs();
void SetLastLoopEndNs(std::int64_t ns);
bool InLoopStream(std::int64_t nowNs);

}  // namespace QZ_Korvcore_V3::parallel_detail
