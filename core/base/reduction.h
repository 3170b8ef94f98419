#pragma once
// Reductions that give the same result on every run and at every thread count: the range is
// cut into blocks of a fixed size, each block gives one partial result, and the partial
// results are merged on the calling thread in block order. The serial form walks the same
// blocks in the same order, so it gives exactly the result of the parallel form; for real
// sums that matters, since a different order of additions rounds differently.

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "core/base/parallel_loop.h"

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
    std::vector<Slot> partials(static_cast<std::size_t>(blocks));
    ParallelRanges(true, blocks, [&](std::int64_t first, std::int64_t last) {
        for (std::int64_t b = first; b < last; ++b) partials[static_cast<std::size_t>(b)].value = bounds(b, block);
    });
    for (const Slot& partial : partials) init = merge(init, partial.value);
    return init;
}

}  // namespace QZ_Korvcore_V3
