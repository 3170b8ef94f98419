#pragma once
// The one shape of every parallel pixel loop. When `parallel` is false it is a plain loop on
// the calling thread, and an error leaves it at once. When true, the range is cut into a few
// pieces per thread; each thread takes its own share first (the pieces it ran in the last loop
// over as many elements) and then what a thread far behind has not taken yet, so a thread the
// system runs late does not hold up the rest; every thread working for the loop
// runs under a DeferredSlotScope, so the steps it runs defer their errors (as they would in an
// OpenMP region) into the slot of the thread that opened the loop, which rethrows after the
// last piece is done. No OpenMP region is opened: even one of a single thread costs
// microseconds, more than a whole loop over a small image.
// A loop reached from inside another parallel loop runs on the thread that reaches it.
// A body whose `omp simd` loop reads a variable captured by reference should copy it to a local
// first: GCC cannot vectorise the loop in the pieces otherwise, only in the serial call.
// The calling thread runs the first piece alone and times it: a loop that one thread finishes
// sooner than the team can be woken (a small image, or a cheap loop over an image in the
// cache) goes on without the team, with the same error handling, the rest in one range.
// Each loop (each body type) remembers its pace from its last run, so a loop known to lie far
// above that limit skips the lone first piece: with a piece per thread (strips) the team would
// wait for it, and with two pieces the loop would be serial; a steady loop (LoopCost) known to
// lie far below it skips the probe too and runs in one range on the calling thread.
// A loop also remembers whether the team paid off: when its pieces, shared, twice in a row took
// nearly as long as the calling thread alone would have (the team's threads did not get to run:
// a machine busy with other processes; or pieces whose set-up costs as much as the team saves),
// its next runs stay on the calling thread, in one range, before it tries the team again.

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "base/error.h"
#include "parallel/thread_team.h"

namespace QZ_Korvcore_V3 {

// Whether a loop's elements cost alike from run to run. A steady loop (a scan of the pixels, whose
// work per element no argument changes) that its pace shows to be small runs on the calling thread
// in one range, without a first piece cut off to be timed: the cut costs some loops more than
// the time a probe saves (a vector's lanes folded once more, rows read in two strips). A loop
// whose elements may cost far more in its next run (a larger mask) keeps its probe.
enum class LoopCost { Varies, Steady };

namespace parallel_detail {

// Nanoseconds from `start` to now.
inline std::int64_t NsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
}

// Pieces per thread: enough that a slow thread's share is taken over by the others.
inline constexpr std::int64_t kPiecesPerThread = 4;

// The pieces, each run once. Thread k of the loop (its seat) owns a list of pieces and takes them
// from the front. A loop over as many elements in as many pieces as the last shared loop (most
// often the next pass over the same image: its extremes, then its map) hands each seat the pieces
// it ran last time, in the same order: those rows are still in its processor's caches. Other loops
// give seat k the k-th of `seats` equal runs of pieces. Rows that move to another core cost far
// more than a piece read from the own cache (where cores do not share one cache), so a thread done
// with its list takes pieces from the back of another's only while that seat is far behind: it has
// taken fewer pieces than it has left (a thread the system has not run yet has taken none).
class PieceLists {
public:
    struct alignas(64) Run {
        // The untaken part of the seat's list: (front << 32) | back, indices into `order`.
        std::atomic<std::uint64_t> ends;
        std::uint64_t first = 0;  // where the list starts in `order`
        std::int64_t ran = 0;  // pieces the seat ran, its row of `took`; written by the seat alone
    };

    std::int64_t pieces;
    std::int64_t units = 0;
    std::vector<Run> runs;
    std::vector<std::int32_t> order;  // the seats' lists one after another
    std::vector<std::int32_t> took;   // row k (of `pieces` entries): the pieces seat k ran, in turn

    explicit PieceLists(std::int64_t n) : pieces(n) {}

    // The lists of `seats` seats; the pieces before firstUntaken are done, by the calling thread.
    void Divide(std::int64_t seats, std::int64_t firstUntaken);

    // Hands this loop's rows on to the next loop over the same elements.
    void Remember();

    // The next piece of a run, from its front (the owner) or its back (another seat); -1 when none
    // is left, or none for another seat. Out of line: a piece is far larger than a call.
    std::int64_t Take(Run& run, bool fromFront);

    // Notes that `seat` took piece p.
    void Note(int seat, std::int64_t p);

private:
    bool Recalled(std::int64_t seats, std::int64_t firstUntaken);
    bool Complete(std::int64_t firstUntaken) const;
    std::int64_t RowLength(const std::int32_t* row) const;
};

// A loop's pieces and their work. The lists are no template: one copy of their code serves every
// loop body.
template <class PieceBody>
struct PieceJob : PieceLists {
    PieceBody* body;
    DeferredSlot* slot = nullptr;
    bool timeFirst = false;  // the calling thread times the first piece it takes
    std::int64_t firstNs = -1;  // that time; -1 while no piece was timed

    PieceJob(PieceBody* b, std::int64_t n) : PieceLists(n), body(b) {}

    void RunPiece(std::int64_t p) noexcept {
        try {
            (*body)(p);
        } catch (...) {
            DeferCurrentException();
        }
    }

    void RunTaken(int seat, std::int64_t p) noexcept {
        Note(seat, p);
        RunPiece(p);
    }

    void RunPieces(int seat) noexcept {
        const std::size_t seats = runs.size();
        for (std::int64_t p; (p = Take(runs[static_cast<std::size_t>(seat)], true)) >= 0;) RunTaken(seat, p);
        for (std::size_t i = 1; i < seats; ++i) {
            Run& other = runs[(static_cast<std::size_t>(seat) + i) % seats];
            for (std::int64_t p; (p = Take(other, false)) >= 0;) RunTaken(seat, p);
        }
    }

    static void Share(void* self, int seat) noexcept {
        PieceJob& job = *static_cast<PieceJob*>(self);
        DeferredSlotScope scope(job.slot);
        if (seat == 0 && job.timeFirst) job.RunTimedPiece();
        job.RunPieces(seat);
    }

    void RunTimedPiece() noexcept {
        const std::int64_t p = Take(runs[0], true);
        if (p < 0) return;
        const auto start = std::chrono::steady_clock::now();
        RunTaken(0, p);
        firstNs = NsSince(start);
    }
};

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

    void Learn(std::int64_t pieceNs, std::int64_t pieces, std::int64_t units) {
        if (pieceNs >= 0 && units > 0)
            nsPerUnit.store(static_cast<double>(pieceNs) * static_cast<double>(pieces) / static_cast<double>(units),
                            std::memory_order_relaxed);
    }

    void LearnAlone(std::int64_t ns, std::int64_t units, bool recheck = false) {
        Learn(ns, 1, units);
        if (units <= 0) return;
        sharedNsSinceAlone.store(0.0, std::memory_order_relaxed);
        if (!recheck) keepingTeam.store(false, std::memory_order_relaxed);
        priorAloneNsPerUnit.store(
            aloneNsPerUnit.exchange(static_cast<double>(ns) / static_cast<double>(units), std::memory_order_relaxed),
            std::memory_order_relaxed);
        aloneUnits.store(units, std::memory_order_relaxed);
    }

    // Whether a loop that runs alone only because the team sleeps wakes it for its next run:
    // while its team pays, and from a verdict that kept it alone to the next shared run that
    // paid only once the verdict's runs alone are spent, for its trial. The team the verdict's
    // last run wakes may not be up when the trial comes; a loop that then ran alone on the
    // sleeping team's limit and woke no one would never be tried again.
    bool WakesTeam() const {
        return nextAloneRuns.load(std::memory_order_relaxed) == kFirstAloneRuns ||
               aloneRuns.load(std::memory_order_relaxed) == 0;
    }

    // The shorter of what the last two runs alone would take for `units` elements (0 before the
    // second): one run the host interrupted does not make a small loop look large.
    double SteadyAloneNs(std::int64_t units) const {
        return std::min(aloneNsPerUnit.load(std::memory_order_relaxed),
                        priorAloneNsPerUnit.load(std::memory_order_relaxed)) *
               static_cast<double>(units);
    }

    // What one thread would take for `units` of a run over runUnits elements. For a steady loop
    // the last run alone tells best when it was about as large: a piece timed while the team
    // shares the memory bus runs slower than alone, and its estimate would credit the team with
    // time it did not save. Otherwise the larger of the two: a cheap first piece (rows with
    // nothing to do) must not make the team look slow, nor a run alone with a smaller mask or
    // over an image still in the cache.
    double OneThreadNs(std::int64_t pieceNs, double units, std::int64_t runUnits, LoopCost cost) const {
        const double pace = aloneNsPerUnit.load(std::memory_order_relaxed);
        const double paceUnits = static_cast<double>(aloneUnits.load(std::memory_order_relaxed));
        const double byPace = pace * units;
        const double run = static_cast<double>(runUnits);
        if (cost == LoopCost::Steady && pace > 0.0 && run <= kPaceMargin * paceUnits && paceUnits <= kPaceMargin * run)
            return byPace;
        return std::max(static_cast<double>(pieceNs), byPace);
    }

    // True, and one run fewer left, while a run over `units` elements stays on the calling
    // thread. The verdict holds for runs about as large as those that lost: a run over far more
    // elements (the same loop over a larger image) shares its pieces as usual.
    bool StaysAlone(std::int64_t units) {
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

    // Whether a steady loop known to be small times this run alone: the first of every
    // kTimedSmallRuns. Far from the limit its pace changes nothing from run to run, while the two
    // clock reads of a timed run are a large share of a small loop.
    bool TimesSmallRun() {
        const int run = smallRunsUntimed.load(std::memory_order_relaxed);
        smallRunsUntimed.store((run + 1) % kTimedSmallRuns, std::memory_order_relaxed);
        return run == 0;
    }

    // True, and one run fewer left, while a steady loop rechecks its time alone.
    bool Rechecks() {
        const int left = recheckRuns.load(std::memory_order_relaxed);
        if (left <= 0) return false;
        recheckRuns.store(left - 1, std::memory_order_relaxed);
        if (left == 1) backFromAlone.store(2, std::memory_order_relaxed);
        return true;
    }

    // Counts a shared run of a steady loop that took teamNs against `alone` on one thread, and
    // tells whether it is judged: not the first back from runs alone. The next one sets how
    // long to wait for the next recheck.
    bool CountShared(std::int64_t teamNs, double alone) {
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

    // Whether a run that does not stay alone is judged when it shares its pieces: not the trial of
    // a verdict that finds the team asleep. Its time would be the wake-up, which the runs that
    // lost, with a watching team, did not pay: such a trial lost again and again, and the loop
    // stayed alone for good. The trial wakes the team, and the run after it is judged.
    bool JudgesRun(bool teamAwake) {
        if (!trialDue.load(std::memory_order_relaxed)) return true;
        return !trialDue.exchange(false, std::memory_order_relaxed) || teamAwake;
    }

    // The team shared `units` of the loop's `runUnits` elements in teamNs; one thread would have
    // taken pieceNs for them at the pace of the timed piece. A run that saved less than a fifth of
    // the time one thread takes (OneThreadNs) does not pay.
    void Judge(std::int64_t teamNs, std::int64_t pieceNs, double units, std::int64_t runUnits,
               LoopCost cost = LoopCost::Varies) {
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
            // One large loss alone says nothing of the next run: a host that stopped a team
            // thread once, on a quiet machine. Two close together are a machine busy with other
            // work, where such losses cost more than many runs that pay save.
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
};

template <class PieceBody>
LoopPace& PaceOf() {
    static LoopPace pace;
    return pace;
}

// Below this many nanoseconds of work on one thread a loop stays on the calling thread: about
// what waking the sleeping team costs. A team still watching for work takes it at once, so then
// the loop stays alone only below a tenth of it (10 microseconds by default).
inline std::atomic<std::int64_t> smallLoopNanoseconds{100000};
inline constexpr std::int64_t kAwakeTeamCheaper = 10;

// The limit for a loop that finds the team watching, of a limit of `small` for a sleeping team.
inline std::int64_t AwakeTeamSmallLoop(std::int64_t small) {
    return std::max(small / kAwakeTeamCheaper, std::min<std::int64_t>(small, 1));
}

inline std::int64_t SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// When the last paced loop ended. Loops that follow one another within the team's watch time
// come in a stream (a script, a chain of operations, frames), where a team woken now is still
// watching when the next loop starts.
inline std::atomic<std::int64_t> lastLoopEndNs{std::numeric_limits<std::int64_t>::min() / 2};

inline bool InLoopStream(std::int64_t nowNs) {
    return nowNs - lastLoopEndNs.load(std::memory_order_relaxed) < TeamWatchNanoseconds();
}

// Marks the end of a paced loop when it leaves scope: at atNs, when the loop read the clock as it
// ended, else now: a clock read is a noticeable share of a small loop. An untimed run of a small
// loop (`unmarked`) leaves the last mark: the runs timed among it, one in kTimedSmallRuns, and the
// loops around it keep marking the stream.
struct LoopEndMark {
    std::int64_t atNs = -1;
    bool unmarked = false;
    ~LoopEndMark() {
        if (!unmarked) lastLoopEndNs.store(atNs >= 0 ? atNs : SteadyNowNs(), std::memory_order_relaxed);
    }
};

// Wakes the team for work about to come; a team that cannot grow now only leaves that work alone.
inline void WakeTeamForNext(int helpers) noexcept {
    try {
        WakeTeam(helpers);
    } catch (...) {
    }
}

// The verdict of the operation (JointLoops) whose loops the calling thread runs now: all on the
// calling thread, all shared with the team, or none (each loop decides for itself).
enum class JointVerdict : std::uint8_t { None, Alone, Shared };
inline thread_local JointVerdict jointVerdict = JointVerdict::None;

// The first piece, run the way the team runs pieces and timed; when all pieces take less than
// `small` nanoseconds at that pace, goingAlone(their nanoseconds) is told and rest(taken) runs
// the others in the same region. True then;
// otherwise `taken` pieces are done and the team takes the others. With `confirm` (a loop
// remembered as small), a first piece that looks large is checked by a second one, the faster
// of the two giving the pace: one interruption of the calling thread, a few microseconds, would
// otherwise send a loop of one microsecond to the team, and keep its threads watching.
template <class PieceBody, class RestBody, class AloneHook>
bool RunSmall(PieceJob<PieceBody>& job, std::int64_t small, bool confirm, RestBody& rest, AloneHook& goingAlone,
              std::int64_t& taken) noexcept {
    DeferredSlotScope scope(job.slot);
    const std::int64_t tries = confirm ? 2 : 1;
    std::int64_t ns = -1;
    for (taken = 0; taken < tries && (ns < 0 || ns * job.pieces >= small);) {
        const auto start = std::chrono::steady_clock::now();
        job.RunPiece(taken++);
        const auto pieceNs = NsSince(start);
        ns = ns < 0 ? pieceNs : std::min(ns, pieceNs);
    }
    job.firstNs = ns;
    if (taken == job.pieces) return true;
    if (ns * job.pieces >= small) return false;
    goingAlone(static_cast<double>(ns * job.pieces));
    try {
        rest(taken);
    } catch (...) {
        DeferCurrentException();
    }
    return true;
}

// The whole loop on the calling thread in one range.
template <class PieceBody, class RestBody>
void RunWhole(PieceJob<PieceBody>& job, RestBody& rest) noexcept {
    DeferredSlotScope scope(job.slot);
    try {
        rest(std::int64_t{0});
    } catch (...) {
        DeferCurrentException();
    }
}

// The same, timed for the loop's pace; returns when it ended (SteadyNowNs).
template <class PieceBody, class RestBody>
std::int64_t RunAlone(PieceJob<PieceBody>& job, LoopPace& pace, std::int64_t units, RestBody& rest,
                      bool recheck = false) noexcept {
    const std::int64_t start = SteadyNowNs();
    RunWhole(job, rest);
    const std::int64_t end = SteadyNowNs();
    pace.LearnAlone(end - start, units, recheck);
    return end;
}

// Runs body(p) for every p in [0, pieces), each once, on as many threads as the thread count
// setting allows; then rethrows what was deferred. rest(first) runs the pieces [first, pieces)
// on the calling thread in one go, for a loop found small after its first piece: no counter is
// touched then, since each locked add waits for the stores of the piece before it to drain.
// `units` is the loop's count of elements, for its pace. With one thread, or one piece, rest(0)
// is the whole loop.
template <class PieceBody, class RestBody>
void RunPieces(std::int64_t pieces, std::int64_t units, PieceBody& body, RestBody&& rest,
               LoopCost cost = LoopCost::Varies) {
    PieceJob<PieceBody> job(&body, pieces);
    if (InParallelRegion()) {
        try {
            rest(std::int64_t{0});
        } catch (...) {
            DeferCurrentException();  // the enclosing operation rethrows
        }
        return;
    }
    job.slot = CurrentDeferredSlot();
    const std::int64_t helpers = std::min<std::int64_t>(omp_get_max_threads() - 1, pieces - 1);
    if (helpers <= 0) {
        // One thread or one piece: the serial form.
        RunWhole(job, rest);
        return RethrowDeferred();
    }
    // The operation's verdict, where one holds for all its loops.
    if (jointVerdict == JointVerdict::Alone) {
        RunWhole(job, rest);
        return RethrowDeferred();
    }
    if (jointVerdict == JointVerdict::Shared) {
        job.units = units;
        job.Divide(helpers + 1, 0);
        if (RunWithHelpers(static_cast<int>(helpers), &PieceJob<PieceBody>::Share, &job)) job.Remember();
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
    // team as it starts when it comes in a stream:
    // the next loop finds the team watching. A loop on its own (a command now and then) leaves it
    // asleep: the wake-up would cost it a system call and the team a watch for nothing.
    const bool teamSleeps = small > awakeSmall;
    LoopPace& pace = PaceOf<PieceBody>();
    const auto wakeForNext = [&](double aloneNs) {
        const double wakeFrom = kPaceMargin * static_cast<double>(awakeSmall);
        if (teamSleeps && aloneNs >= wakeFrom && pace.SteadyAloneNs(units) >= wakeFrom && pace.WakesTeam() &&
            InLoopStream(SteadyNowNs())) {
            WakeTeamForNext(static_cast<int>(helpers));
        }
    };
    if (paced && cost == LoopCost::Steady && pace.Rechecks()) {
        // A recheck's last run alone wakes the team for the shared run that follows.
        if (pace.recheckRuns.load(std::memory_order_relaxed) == 0) WakeTeamForNext(static_cast<int>(helpers));
        endMark.atNs = RunAlone(job, pace, units, rest, true);
        return RethrowDeferred();
    }
    if (paced && pace.StaysAlone(units)) {
        // The last run alone wakes the team: the trial that follows judges a watching team, as
        // the runs that lost had one, not the cost of waking it. Woken as the run starts, the
        // team is up when the trial comes (a wake-up can take as long as the run); woken again
        // as it ends, should the run have outlasted the team's watch.
        const bool last = pace.aloneRuns.load(std::memory_order_relaxed) == 0;
        if (last) WakeTeamForNext(static_cast<int>(helpers));
        endMark.atNs = RunAlone(job, pace, units, rest);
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
                endMark.atNs = RunAlone(job, pace, units, rest);
            } else {
                endMark.unmarked = true;
                RunWhole(job, rest);
            }
            return RethrowDeferred();
        }
    }
    std::int64_t first = 0;
    if (timed) {
        const bool knownSmall = pace.nsPerUnit.load(std::memory_order_relaxed) > 0.0;
        const auto start = std::chrono::steady_clock::now();
        const bool alone = RunSmall(job, small, knownSmall, rest, wakeForNext, first);
        if (alone) {
            pace.LearnAlone(NsSince(start), units);
            return RethrowDeferred();
        }
        pace.Learn(job.firstNs, pieces, units);
    }
    job.units = units;
    job.Divide(helpers + 1, first);
    const auto start = std::chrono::steady_clock::now();
    const bool shared = RunWithHelpers(static_cast<int>(helpers), &PieceJob<PieceBody>::Share, &job);
    const auto teamNs = NsSince(start);
    if (shared) job.Remember();
    if (job.timeFirst) pace.Learn(job.firstNs, pieces, units);
    if (paced && shared && job.firstNs >= 0 && judged) {
        const std::int64_t pieceNs = job.firstNs * (pieces - first);
        const double sharedUnits =
            static_cast<double>(units) * static_cast<double>(pieces - first) / static_cast<double>(pieces);
        if (cost != LoopCost::Steady || pace.CountShared(teamNs, pace.OneThreadNs(pieceNs, sharedUnits, units, cost)))
            pace.Judge(teamNs, pieceNs, sharedUnits, units, cost);
    }
    RethrowDeferred();
}

// Pieces of a loop over many elements hold a multiple of this many: in a loop over the pixels
// of an image (whose buffer starts on a cache line) every piece then starts on a line, whatever
// the pixel type, so no piece's vectors straddle two lines. A loop over rows gives up a few
// pieces at most at that size.
inline constexpr std::int64_t kLineGrain = 64;
inline constexpr std::int64_t kLinePiecesFrom = 16 * kLineGrain;

// The elements of each piece but the last, when n elements are shared into pieces of at least
// minPiece: a few pieces per thread.
inline std::int64_t PieceSize(std::int64_t n, std::int64_t minPiece) {
    const std::int64_t wanted = std::int64_t{std::max(omp_get_max_threads(), 1)} * kPiecesPerThread;
    const std::int64_t size = std::max<std::int64_t>({(n + wanted - 1) / wanted, minPiece, 1});
    return size < kLinePiecesFrom ? size : (size + kLineGrain - 1) / kLineGrain * kLineGrain;
}

}  // namespace parallel_detail

// How long (nanoseconds) a loop's work on one thread may take and still stay on the calling
// thread; 0 makes every parallel loop share its pieces with the team (for tests of the threads).
inline std::int64_t SmallLoopLimit() { return parallel_detail::smallLoopNanoseconds.load(); }
inline void SetSmallLoopLimit(std::int64_t nanoseconds) {
    parallel_detail::smallLoopNanoseconds.store(std::max<std::int64_t>(nanoseconds, 0));
}

namespace parallel_detail {

// The time of one run of an operation of several loops (a Site, whose pace holds what its runs
// taught), per element (`units`): a run on the calling thread alone is its pace, a run with the
// team is judged against that pace as a loop's team is.
class OperationClock {
public:
    OperationClock(LoopPace& pace, std::int64_t units)
        : pace_(pace), units_(units), start_(SteadyNowNs()) {}
    // Returns when it finished (SteadyNowNs): one clock read serves the pace and the loops' end.
    std::int64_t Finish(bool withTeam, bool recheck = false) const {
        const std::int64_t end = SteadyNowNs(), ns = end - start_;
        if (withTeam) pace_.Judge(ns, 0, static_cast<double>(units_), units_);
        else pace_.LearnAlone(ns, units_, recheck);
        return end;
    }
    // Counts the run, shared, towards the next recheck of the time alone; false when it is not
    // to be judged (the first back from runs alone).
    bool CountShared() const {
        return pace_.CountShared(SteadyNowNs() - start_,
                                 pace_.aloneNsPerUnit.load(std::memory_order_relaxed) * static_cast<double>(units_));
    }

private:
    LoopPace& pace_;
    std::int64_t units_;
    std::int64_t start_;  // SteadyNowNs
};

}  // namespace parallel_detail

// The scope of an operation that runs several parallel loops one after another (with serial
// steps between them), each perhaps too small to wake the sleeping team on its own, together
// worth it: with `parallel` the team is woken at its start, without waiting for it, and kept
// watching to its end, so the loops inside share their pieces as with a watching team. Without
// `parallel`, on one thread, inside a parallel loop or while the team never watches, it does
// nothing. Whether the hold pays is judged as a loop's team is: each operation (`Site`, a type of
// its own) remembers its time per element (`units`) without the hold, from its first run, which
// goes without; after two held runs in a row that saved less than a fifth of that time (a machine
// busy with other processes) it goes without the hold for a few runs (4, doubling to 64).
template <class Site>
class ParallelSteps {
public:
    ParallelSteps(bool parallel, std::int64_t units) {
        if (!parallel || InParallelRegion() || omp_get_max_threads() <= 1 || TeamWatchNanoseconds() == 0) return;
        parallel_detail::LoopPace& pace = parallel_detail::PaceOf<Site>();
        held_ = pace.aloneNsPerUnit.load(std::memory_order_relaxed) > 0.0 && !pace.StaysAlone(units) &&
                HoldTeam(omp_get_max_threads() - 1);
        clock_.emplace(pace, units);
    }
    ~ParallelSteps() {
        if (!clock_) return;
        if (held_) ReleaseTeam();
        clock_->Finish(held_);
    }
    ParallelSteps(const ParallelSteps&) = delete;
    ParallelSteps& operator=(const ParallelSteps&) = delete;

    bool Held() const { return held_; }

private:
    bool held_ = false;
    std::optional<parallel_detail::OperationClock> clock_;
};

// The scope of an operation whose parallel loops pass over the same pixels one after another
// (the image's extremes, then its map): they follow one verdict, taken for the operation as a
// whole. Loops that decide apart can differ (a cheap pass alone, the dearer one shared), and
// each switch moves the image's rows between the processors' caches, which costs more than the
// pass; on all cores each thread then maps the rows it has just read. The operation (`Site`, a
// type of its own) learns its time per element (`units`) from its runs alone, the first two of
// them: it shares its loops when that time reaches the small-loop limit for the team as it
// finds it (asleep or watching), and its shared runs but the first after runs alone are judged
// as a loop's team is, against its time alone rechecked as a steady loop's is. Without
// `parallel`, on one thread, inside a parallel loop or another such scope, or while every loop
// is to share its pieces (the limit 0), each loop decides for itself.
template <class Site>
class JointLoops {
public:
    JointLoops(bool parallel, std::int64_t units) {
        using namespace parallel_detail;
        const std::int64_t sleepingSmall = smallLoopNanoseconds.load(std::memory_order_relaxed);
        const int helpers = omp_get_max_threads() - 1;
        if (!parallel || InParallelRegion() || helpers <= 0 || sleepingSmall <= 0 ||
            jointVerdict != JointVerdict::None)
            return;
        LoopPace& pace = PaceOf<Site>();
        const std::int64_t awakeSmall = AwakeTeamSmallLoop(sleepingSmall);
        const double aloneNs = pace.SteadyAloneNs(units);
        bool shared = false;
        if (aloneNs > 0.0 && pace.Rechecks()) {
            // A recheck of the time alone (see LoopPace); its last run wakes the team for the next.
            recheck_ = true;
            if (pace.recheckRuns.load(std::memory_order_relaxed) == 0) WakeTeamForNext(helpers);
        } else if (aloneNs > 0.0 && !pace.StaysAlone(units)) {
            const bool awake = TeamAwake(true) || TeamHeld();
            shared = aloneNs >= static_cast<double>(awake ? awakeSmall : sleepingSmall);
            // Alone only because the team sleeps, in a stream of operations: the next one finds
            // it watching.
            if (!shared && !awake && aloneNs >= kPaceMargin * static_cast<double>(awakeSmall) && pace.WakesTeam() &&
                InLoopStream(SteadyNowNs()))
                WakeTeamForNext(helpers);
        } else if (aloneNs > 0.0 && pace.aloneRuns.load(std::memory_order_relaxed) == 0) {
            // The last run alone of a verdict: the trial that follows judges a watching team.
            WakeTeamForNext(helpers);
        }
        jointVerdict = shared ? JointVerdict::Shared : JointVerdict::Alone;
        active_ = true;
        // An operation far below even a watching team's limit stays alone whatever the team does:
        // like a small steady loop it times one run in kTimedSmallRuns, and its untimed runs read
        // no clock.
        const bool small =
            !shared && !recheck_ && aloneNs > 0.0 && kPaceMargin * aloneNs < static_cast<double>(awakeSmall);
        if (small && !pace.TimesSmallRun()) return;
        clock_.emplace(pace, units);
    }
    ~JointLoops() {
        if (!active_) return;
        const bool shared = parallel_detail::jointVerdict == parallel_detail::JointVerdict::Shared;
        parallel_detail::jointVerdict = parallel_detail::JointVerdict::None;
        if (!clock_) {
            lastRunAlone.store(true, std::memory_order_relaxed);
            return;  // an untimed small run: no end mark, as for a small steady loop
        }
        // The first shared run after runs alone moves the image's rows into the team's caches:
        // it is not judged.
        const bool movedRows = shared && lastRunAlone.exchange(false, std::memory_order_relaxed);
        if (!shared) lastRunAlone.store(true, std::memory_order_relaxed);
        std::int64_t endNs = -1;
        if (!shared) endNs = clock_->Finish(false, recheck_);
        else if (clock_->CountShared() && !movedRows) endNs = clock_->Finish(true);
        parallel_detail::lastLoopEndNs.store(endNs >= 0 ? endNs : parallel_detail::SteadyNowNs(),
                                             std::memory_order_relaxed);
    }
    JointLoops(const JointLoops&) = delete;
    JointLoops& operator=(const JointLoops&) = delete;

    // Whether a verdict (the scope's, or an enclosing operation's) keeps the loops inside on the
    // calling thread: an operation whose form on one thread differs from its form for the team
    // (fewer pieces) can pick it then.
    bool Alone() const { return parallel_detail::jointVerdict == parallel_detail::JointVerdict::Alone; }

private:
    inline static std::atomic<bool> lastRunAlone{true};
    bool active_ = false;  // the scope took a verdict
    bool recheck_ = false;
    std::optional<parallel_detail::OperationClock> clock_;
};

// body(begin, end) handles the elements [begin, end); the team's pieces hold at least
// `minPiece` elements, for a body whose pieces pay a set-up that grows with their number (a
// window that fills its rows anew at each piece's first row).
// `cost`: whether the elements cost alike from run to run.
template <class RangeBody>
void ParallelRanges(bool parallel, std::int64_t n, std::int64_t minPiece, RangeBody&& body,
                    LoopCost cost = LoopCost::Varies) {
    if (n <= 0) return;
    if (!parallel) {
        body(std::int64_t{0}, n);
        return;
    }
    const std::int64_t size = parallel_detail::PieceSize(n, minPiece);
    auto piece = [&](std::int64_t p) {
        const std::int64_t begin = p * size;
        body(begin, std::min(n, begin + size));
    };
    parallel_detail::RunPieces((n + size - 1) / size, n, piece, [&](std::int64_t first) { body(first * size, n); },
                               cost);
}

template <class RangeBody>
void ParallelRanges(bool parallel, std::int64_t n, RangeBody&& body, LoopCost cost = LoopCost::Varies) {
    ParallelRanges(parallel, n, 1, std::forward<RangeBody>(body), cost);
}

// body(i) handles element i.
template <class Body>
void ParallelFor(bool parallel, std::int64_t n, Body&& body) {
    ParallelRanges(parallel, n, [&body](std::int64_t begin, std::int64_t end) {
        for (std::int64_t i = begin; i < end; ++i) body(i);
    });
}

}  // namespace QZ_Korvcore_V3
