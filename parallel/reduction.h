#pragma once
// Reductions that give the same result on every run and at every thread count: the range is
// cut into blocks of a fixed size, each block gives one partial result, and the partial
// results are merged on the calling thread in block order. The serial form walks the same
// blocks in the same order, so it gives exactly the result of the parallel form; for real
// sums that matters, since a different order of additions rounds differently. Partial results
// that do not depend on the cut may take the cheaper ParallelCombine below. A reduction scans its
// elements at a cost each that its arguments do not change: its loop is steady (LoopCost).

#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "parallel/parallel_loop.h"

namespace QZ_Korvcore_V3 {

// Elements per block: large enough to keep the merge and the partial table small, small
// enough to share the work of an image among the threads.
inline constexpr std::int64_t kReductionBlock = 16384;

// block(begin, end) gives the partial result of the elements [begin, end); merge(a, b) the
// result of a followed by b. The result is init merged with every block's result in order.
template <class Partial, class BlockFn, class MergeFn>
Partial ParallelReduce(bool parallel, std::int64_t n, Partial init, BlockFn&& block, MergeFn&& merge) {
    static_assert(!std::is_same_v<Partial, bool>, "the bits of a vector<bool> cannot be written by several threads");
    if (n <= 0) return init;
    const std::int64_t blocks = (n + kReductionBlock - 1) / kReductionBlock;
    auto bounds = [n](std::int64_t b, auto&& use) {
        const std::int64_t begin = b * kReductionBlock;
        return use(begin, std::min(n, begin + kReductionBlock));
    };
    if (!parallel) {
        for (std::int64_t b = 0; b < blocks; ++b) init = merge(init, bounds(b, block));
        return init;
    }
    // Each partial on cache lines of its own: neighbouring blocks are written by different threads.
    struct alignas(64) Slot {
        Partial value;
    };
    // Those of an image of up to a million pixels or so on the stack: glibc serves an over-aligned
    // allocation on a slow path (it cuts the chunk to the line and gives back the remainders),
    // which took a tenth of the time of a reduction over a 512 x 512 image.
    constexpr std::size_t kStackSlots = std::max<std::size_t>(4096 / sizeof(Slot), 1);
    std::array<Slot, kStackSlots> stackSlots;
    std::vector<Slot> heapSlots;
    if (blocks > static_cast<std::int64_t>(kStackSlots)) heapSlots.resize(static_cast<std::size_t>(blocks));
    Slot* partials = heapSlots.empty() ? stackSlots.data() : heapSlots.data();
    ParallelRanges(
        true, blocks, 1,
        [&](std::int64_t first, std::int64_t last) {
            for (std::int64_t b = first; b < last; ++b) partials[b].value = bounds(b, block);
        },
        LoopCost::Steady);
    for (std::int64_t b = 0; b < blocks; ++b) init = merge(init, partials[b].value);
    return init;
}

// For partial results that merge to the same result however the range is cut (a minimum, a
// maximum, a sum that wraps): range(begin, end) gives the partial result of [begin, end),
// merge(a, b) the result of a and b (a, the result so far, is handed over: a merge that takes it by
// value can add to it in place). The serial form is one range; the parallel one cuts ranges of
// at least minPiece elements, and when the calling thread keeps the loop after its first piece it
// takes the rest as one range too, so a range's fixed costs (the fold of a vector's lanes, say)
// are paid about as often as in the serial form.
template <class Partial, class RangeFn, class MergeFn>
Partial ParallelCombine(bool parallel, std::int64_t n, std::int64_t minPiece, Partial init, RangeFn&& range,
                        MergeFn&& merge) {
    static_assert(!std::is_same_v<Partial, bool>, "the bits of a vector<bool> cannot be written by several threads");
    if (n <= 0) return init;
    const std::int64_t size = parallel ? parallel_detail::PieceSize(n, minPiece) : n;
    const std::int64_t pieces = (n + size - 1) / size;
    if (pieces <= 1) return merge(std::move(init), range(std::int64_t{0}, n));
    // Few long pieces, each writing its partial once: no slot of a line of its own.
    std::vector<Partial> partials(static_cast<std::size_t>(pieces));
    std::int64_t used = pieces;  // the partials written: fewer when the rest ran as one range
    auto piece = [&](std::int64_t p) {
        partials[static_cast<std::size_t>(p)] = range(p * size, std::min(n, (p + 1) * size));
    };
    parallel_detail::RunPieces(
        pieces, n, piece,
        [&](std::int64_t first) {
            if (first >= pieces) return;
            used = first + 1;
            partials[static_cast<std::size_t>(first)] = range(first * size, n);
        },
        LoopCost::Steady);
    for (std::int64_t p = 0; p < used; ++p) init = merge(std::move(init), partials[static_cast<std::size_t>(p)]);
    return init;
}

}  // namespace QZ_Korvcore_V3
