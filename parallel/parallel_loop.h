#pragma once
// The one shape of every parallel pixel loop: the range cut into pieces, and the pieces run once
// each, on the calling thread alone or shared with the thread team. When `parallel` is false
// the loop is a plain loop on the calling thread, and an error leaves it at once. When true, the
// policy (parallel/loop_policy.cpp) decides per run how the pieces go; every thread working for
// the loop runs under a DeferredSlotScope, so the steps it runs defer their errors (as they would
// in an OpenMP region) into the slot of the thread that opened the loop, which rethrows after
// the last piece is done. No OpenMP region is opened: even one of a single thread costs
// microseconds, more than a whole loop over a small image.
// A loop reached from inside another parallel loop runs on the thread that reaches it.
// A body whose `omp simd` loop reads a variable captured by reference should copy it to a local
// first: GCC cannot vectorise the loop in the pieces otherwise, only in the serial call.

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/error.h"
#include "parallel/thread_team.h"

namespace QZ_Korvcore_V3 {

// Whether a loop's elements cost alike from run to run. A steady loop (a scan of the pixels, whose
// work per element no argument changes) that its pace shows to be small runs on the calling thread
// in one range, without a first piece cut off to be timed. A loop whose elements may cost far
// more in its next run (a larger mask) keeps that probe.
enum class LoopCost { Varies, Steady };

// How long (nanoseconds) a loop's work on one thread may take and still stay on the calling
// thread; 0 makes every parallel loop share its pieces with the team (for tests of the threads).
std::int64_t SmallLoopLimit();
void SetSmallLoopLimit(std::int64_t nanoseconds);

// The learned rules of the policy beyond the small-loop rule, each of which can be switched off
// to measure what it buys (bench/NOTES.md): the verdicts on a team that does not pay (a loop then
// stays alone for some runs, and a steady loop rechecks its time alone), the wake-up of a
// sleeping team for the next loop of a stream, and one verdict for all loops of an operation
// (JointLoops, ParallelSteps). All on by default.
enum LoopRule : unsigned { kLoopVerdicts = 1, kLoopWakeAhead = 2, kJointVerdicts = 4, kAllLoopRules = 7 };
unsigned LoopRules();
void SetLoopRules(unsigned rules);

namespace parallel_detail {

// What the policy learns of one loop (one body type) or one operation (a type of its own).
struct LoopPace;
LoopPace& NewLoopPace();
template <class Site>
LoopPace& PaceOf() {
    static LoopPace& pace = NewLoopPace();
    return pace;
}

// A loop's work, its type erased so that one compiled policy serves every loop: piece(p) runs
// piece p, rest(first) the pieces from `first` on in one range on the calling thread.
struct LoopWork {
    void* pieceBody;
    void (*piece)(void* pieceBody, std::int64_t p);
    void* restBody;
    void (*rest)(void* restBody, std::int64_t first);
};

// Runs the `pieces` pieces of a loop over `units` elements as the policy decides; then rethrows
// what was deferred.
void RunLoop(LoopPace& pace, std::int64_t pieces, std::int64_t units, LoopCost cost, const LoopWork& work);

// Pieces per thread: enough that a slow thread's share is taken over by the others.
inline constexpr std::int64_t kPiecesPerThread = 4;

// Pieces of a loop over many elements hold a multiple of this many: in a loop over the pixels
// of an image (whose buffer starts on a cache line) every piece then starts on a line, whatever
// the pixel type, so no piece's vectors straddle two lines. A loop over rows gives up a few
// pieces at most at that size.
inline constexpr std::int64_t kLineGrain = 64;

// The elements of each piece but the last, when n elements are shared into pieces of at least
// minPiece: a few pieces per thread, a multiple of a cache line's worth in a loop over many.
std::int64_t PieceSize(std::int64_t n, std::int64_t minPiece);

// Runs body(p) for every p in [0, pieces), each once; rest(first) runs the pieces [first, pieces)
// on the calling thread in one go (the whole loop for first = 0). `units` is the loop's count of
// elements.
template <class PieceBody, class RestBody>
void RunPieces(std::int64_t pieces, std::int64_t units, PieceBody& body, RestBody&& rest,
               LoopCost cost = LoopCost::Varies) {
    const LoopWork work{
        &body, [](void* b, std::int64_t p) { (*static_cast<PieceBody*>(b))(p); },
        &rest, [](void* r, std::int64_t first) { (*static_cast<std::remove_reference_t<RestBody>*>(r))(first); }};
    RunLoop(PaceOf<PieceBody>(), pieces, units, cost, work);
}

// The operation scopes' state, kept by the policy.
class StepsScope {
public:
    StepsScope(LoopPace& pace, bool parallel, std::int64_t units);
    ~StepsScope();
    StepsScope(const StepsScope&) = delete;
    StepsScope& operator=(const StepsScope&) = delete;
    bool Held() const { return held_; }

private:
    LoopPace* pace_ = nullptr;  // null: the scope does nothing
    std::int64_t units_ = 0, startNs_ = 0;
    bool held_ = false, verdicts_ = false;
};

class JointScope {
public:
    JointScope(LoopPace& pace, bool parallel, std::int64_t units);
    ~JointScope();
    JointScope(const JointScope&) = delete;
    JointScope& operator=(const JointScope&) = delete;

private:
    LoopPace* pace_ = nullptr;  // null: the scope took no verdict
    std::int64_t units_ = 0, startNs_ = 0;
    bool timed_ = false, recheck_ = false, verdicts_ = false;
};

// Whether the verdict the calling thread's loops follow now keeps them on the calling thread.
bool JointVerdictAlone();

}  // namespace parallel_detail

// The scope of an operation that runs several parallel loops one after another (with serial
// steps between them), each perhaps too small to wake the sleeping team on its own, together
// worth it: with `parallel` the team is woken at its start, without waiting for it, and kept
// watching to its end, so the loops inside share their pieces as with a watching team. Without
// `parallel`, on one thread, inside a parallel loop or while the team never watches, it does
// nothing. Each operation (`Site`, a type of its own) judges whether the hold pays by its time
// per element (`units`), as a loop judges its team.
template <class Site>
class ParallelSteps {
public:
    ParallelSteps(bool parallel, std::int64_t units) : scope_(parallel_detail::PaceOf<Site>(), parallel, units) {}
    bool Held() const { return scope_.Held(); }

private:
    parallel_detail::StepsScope scope_;
};

// The scope of an operation whose parallel loops pass over the same pixels one after another
// (the image's extremes, then its map): they follow one verdict, taken for the operation as a
// whole (`Site`, a type of its own, over `units` elements): all on the calling thread or all
// shared, so the image's rows do not move between the processors' caches from pass to pass.
// Without `parallel`, on one thread, inside a parallel loop or another such scope, or while every
// loop is to share its pieces (the limit 0), each loop decides for itself.
template <class Site>
class JointLoops {
public:
    JointLoops(bool parallel, std::int64_t units) : scope_(parallel_detail::PaceOf<Site>(), parallel, units) {}

    // Whether a verdict (the scope's, or an enclosing operation's) keeps the loops inside on the
    // calling thread: an operation whose form on one thread differs from its form for the team
    // (fewer pieces) can pick it then.
    bool Alone() const { return parallel_detail::JointVerdictAlone(); }

private:
    parallel_detail::JointScope scope_;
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
