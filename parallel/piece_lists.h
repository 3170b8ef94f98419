#pragma once
// How the pieces of a shared loop go to the threads: each seat's list of pieces, taken from the
// front by its thread and from the back by others only while the seat is far behind, and a loop
// over as many elements as the last one handed the pieces its seats ran then. The mechanism
// under the parallel loops' policy (loop_policy.cpp).

#include <atomic>
#include <cstdint>
#include <vector>

#include "base/error.h"
#include "parallel/parallel_loop.h"

namespace QZ_Korvcore_V3::parallel_detail {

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
    // is left, or none for another seat.
    std::int64_t Take(Run& run, bool fromFront);

    // Notes that `seat` took piece p.
    void Note(int seat, std::int64_t p);

private:
    bool Recalled(std::int64_t seats, std::int64_t firstUntaken);
    bool Complete(std::int64_t firstUntaken) const;
    std::int64_t RowLength(const std::int32_t* row) const;
};

// A loop's pieces and their work. Every thread that works for the loop defers its errors into
// the slot of the thread that opened it.
struct PieceJob : PieceLists {
    const LoopWork* work;
    DeferredSlot* slot = nullptr;
    bool timeFirst = false;  // the calling thread times the first piece it takes
    std::int64_t firstNs = -1;  // that time; -1 while no piece was timed

    PieceJob(const LoopWork& w, std::int64_t n) : PieceLists(n), work(&w) {}

    void RunPiece(std::int64_t p) noexcept;
    // The pieces from `first` on in one range.
    void RunRest(std::int64_t first) noexcept;
    // The seat's own pieces, then what the others leave.
    void RunPieces(int seat) noexcept;
    // The work of seat `seat` of the team (RunWithHelpers).
    static void Share(void* self, int seat) noexcept;
    // Piece p, taken by `seat`.
    void RunTaken(int seat, std::int64_t p) noexcept;

private:
    void RunTimedPiece() noexcept;
};

}  // namespace QZ_Korvcore_V3::parallel_detail
