#include "parallel/piece_lists.h"

#include <algorithm>
#include <mutex>

#include "parallel/loop_clock.h"

namespace QZ_Korvcore_V3::parallel_detail {

namespace {

// The pieces each seat ran, in turn, in the last shared loop, for the next loop if it goes over
// as many elements in as many pieces on as many seats (most often the next pass over the same
// image). Any other shared loop in between replaces it: that loop may have gone over the same
// rows in other units (the regions of an image, then its rows) and moved them on, and rows
// recalled from further back would differ from wherever the loops since have left them, more
// with every run (each loop keeping its own drift). Loops may start on several threads at once.
class PieceRecord {
public:
    static PieceRecord& Last() {
        static PieceRecord record;
        return record;
    }

    // Copies the rows into `rows` (seats rows of `pieces` entries) when they are for such a loop.
    bool Recall(std::int64_t units, std::int64_t pieces, std::int64_t seats, std::vector<std::int32_t>& rows) {
        const std::lock_guard<std::mutex> lock(lock_);
        if (units != units_ || pieces != pieces_ || seats != seats_ || rows.size() != rows_.size()) return false;
        std::copy(rows_.begin(), rows_.end(), rows.begin());
        return true;
    }

    void Keep(std::int64_t units, std::int64_t pieces, std::int64_t seats, const std::vector<std::int32_t>& rows) {
        const std::lock_guard<std::mutex> lock(lock_);
        units_ = units;
        pieces_ = pieces;
        seats_ = seats;
        rows_ = rows;
    }

private:
    std::mutex lock_;
    std::int64_t units_ = -1, pieces_ = 0, seats_ = 0;
    std::vector<std::int32_t> rows_;
};

}  // namespace

void PieceLists::Divide(std::int64_t seats, std::int64_t firstUntaken) {
    runs = std::vector<Run>(static_cast<std::size_t>(seats));
    took.assign(static_cast<std::size_t>(seats * pieces), 0);
    if (!PieceRecord::Last().Recall(units, pieces, seats, took) || !Recalled(seats, firstUntaken)) {
        order.clear();
        for (std::int64_t k = 0; k < seats; ++k) {
            const auto front = static_cast<std::uint64_t>(order.size());
            for (std::int64_t p = std::max(firstUntaken, pieces * k / seats); p < pieces * (k + 1) / seats; ++p)
                order.push_back(static_cast<std::int32_t>(p));
            runs[static_cast<std::size_t>(k)].first = front;
            runs[static_cast<std::size_t>(k)].ends.store(front << 32 | order.size(), std::memory_order_relaxed);
        }
    }
    // Row 0 starts with the pieces the calling thread ran before the team.
    for (std::int64_t p = 0; p < firstUntaken; ++p) took[static_cast<std::size_t>(p)] = static_cast<std::int32_t>(p);
    runs[0].ran = firstUntaken;
}

// The lists from the recalled rows in `took`. A seat holds at most its fair share: the last
// pieces of a longer row (taken from a seat far behind) go to the seats short of theirs, so a
// thread the system ran late in one loop does not leave its rows to another for good. False
// when the rows do not hold every piece once (never expected).
bool PieceLists::Recalled(std::int64_t seats, std::int64_t firstUntaken) {
    std::vector<std::int64_t> length(static_cast<std::size_t>(seats));
    std::vector<std::int32_t> spare;
    const std::int64_t fair = (pieces - firstUntaken + seats - 1) / seats;
    for (std::int64_t k = 0; k < seats; ++k) {
        std::int32_t* row = took.data() + k * pieces;
        std::int64_t& kept = length[static_cast<std::size_t>(k)];
        for (std::int64_t i = 0, n = RowLength(row); i < n; ++i) {
            if (row[i] < firstUntaken) continue;
            if (kept < fair) row[kept++] = row[i];
            else spare.push_back(row[i]);
        }
    }
    order.clear();
    for (std::int64_t k = 0; k < seats; ++k) {
        const auto front = static_cast<std::uint64_t>(order.size());
        const std::int32_t* row = took.data() + k * pieces;
        std::int64_t& kept = length[static_cast<std::size_t>(k)];
        order.insert(order.end(), row, row + kept);
        for (; kept < fair && !spare.empty(); ++kept) {
            order.push_back(spare.back());
            spare.pop_back();
        }
        runs[static_cast<std::size_t>(k)].first = front;
        runs[static_cast<std::size_t>(k)].ends.store(front << 32 | order.size(), std::memory_order_relaxed);
    }
    return spare.empty() && Complete(firstUntaken);
}

// Whether the lists hold every piece from firstUntaken on once.
bool PieceLists::Complete(std::int64_t firstUntaken) const {
    if (static_cast<std::int64_t>(order.size()) != pieces - firstUntaken) return false;
    std::vector<bool> seen(static_cast<std::size_t>(pieces));
    for (const std::int32_t p : order) {
        if (p < firstUntaken || p >= pieces || seen[static_cast<std::size_t>(p)]) return false;
        seen[static_cast<std::size_t>(p)] = true;
    }
    return true;
}

// The seats' rows end at the first piece -1 (a full row has none).
std::int64_t PieceLists::RowLength(const std::int32_t* row) const {
    std::int64_t length = 0;
    while (length < pieces && row[length] >= 0) ++length;
    return length;
}

void PieceLists::Remember() {
    for (std::size_t k = 0; k < runs.size(); ++k)
        if (runs[k].ran < pieces) took[k * static_cast<std::size_t>(pieces) + static_cast<std::size_t>(runs[k].ran)] = -1;
    PieceRecord::Last().Keep(units, pieces, static_cast<std::int64_t>(runs.size()), took);
}

std::int64_t PieceLists::Take(Run& run, bool fromFront) {
    std::uint64_t ends = run.ends.load(std::memory_order_relaxed);
    for (;;) {
        const std::uint64_t front = ends >> 32, back = ends & 0xFFFFFFFFu;
        if (front >= back) return -1;
        if (!fromFront && back - front <= front - run.first) return -1;  // the owner is not far behind
        const std::uint64_t next = fromFront ? ends + (std::uint64_t{1} << 32) : ends - 1;
        if (run.ends.compare_exchange_weak(ends, next, std::memory_order_relaxed))
            return order[fromFront ? front : back - 1];
    }
}

void PieceLists::Note(int seat, std::int64_t p) {
    Run& mine = runs[static_cast<std::size_t>(seat)];
    took[static_cast<std::size_t>(seat * pieces + mine.ran++)] = static_cast<std::int32_t>(p);
}

void PieceJob::RunPiece(std::int64_t p) noexcept {
    try {
        work->piece(work->pieceBody, p);
    } catch (...) {
        DeferCurrentException();
    }
}

void PieceJob::RunRest(std::int64_t first) noexcept {
    try {
        work->rest(work->restBody, first);
    } catch (...) {
        DeferCurrentException();
    }
}

void PieceJob::RunTaken(int seat, std::int64_t p) noexcept {
    Note(seat, p);
    RunPiece(p);
}

void PieceJob::RunPieces(int seat) noexcept {
    const std::size_t seats = runs.size();
    for (std::int64_t p; (p = Take(runs[static_cast<std::size_t>(seat)], true)) >= 0;) RunTaken(seat, p);
    for (std::size_t i = 1; i < seats; ++i) {
        Run& other = runs[(static_cast<std::size_t>(seat) + i) % seats];
        for (std::int64_t p; (p = Take(other, false)) >= 0;) RunTaken(seat, p);
    }
}

void PieceJob::Share(void* self, int seat) noexcept {
    PieceJob& job = *static_cast<PieceJob*>(self);
    DeferredSlotScope scope(job.slot);
    if (seat == 0 && job.timeFirst) job.RunTimedPiece();
    job.RunPieces(seat);
}

void PieceJob::RunTimedPiece() noexcept {
    const std::int64_t p = Take(runs[0], true);
    if (p < 0) return;
    const std::int64_t start = LoopClockNs();
    RunTaken(0, p);
    firstNs = LoopClockNs() - start;
}

}  // namespace QZ_Korvcore_V3::parallel_detail
