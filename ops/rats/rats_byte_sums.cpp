/*
 * Adds up edge magnitude and pixel x edge magnitude over 8-bit images, either into one pair or
 * into one pair per tile. Both functions hand ranges of rows to a kernel chosen through
 * KORV_DISPATCH and go parallel by the same rule. Highway includes the source again for each
 * target, so the code under HWY_ONCE is compiled a single time.
 */
#include "ops/rats/rats_byte_sums.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/rats/rats_byte_sums.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include "ops/rats/rats_byte_sums-inl.h"

#if HWY_ONCE
#include <atomic>

#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3::rats_detail {

template <class T>
EdgeSums ByteEdgeSums(const OrdImage<T>& image, T minEdge) {
    static_assert(sizeof(T) == 1);
    std::atomic<std::int64_t> weighted{0}, edges{0};
    auto rows = [&](std::int64_t begin, std::int64_t end) {
        const EdgeSums total = KORV_DISPATCH(RowsEdgeSums<T>)(image, begin, end, minEdge);
        // Integer addition gives the same total in whatever order the ranges finish, so relaxed
        // ordering is enough.
        weighted.fetch_add(total.weighted, std::memory_order_relaxed);
        edges.fetch_add(total.edges, std::memory_order_relaxed);
    };
    ParallelRanges(UseParallel(OpCode::DGEdgeMagnitude, image.NrPixels()), image.GetHeight(), rows);
    return {weighted.load(), edges.load()};
}

template <class T>
std::vector<EdgeSums> ByteTileSums(const OrdImage<T>& image, T minEdge, std::int32_t tilesPerSide) {
    static_assert(sizeof(T) == 1);
    std::vector<EdgeSums> tiles(static_cast<std::size_t>(tilesPerSide) * static_cast<std::size_t>(tilesPerSide));
    auto rows = [&](std::int64_t begin, std::int64_t end) {
        KORV_DISPATCH(RowsTileSums<T>)(image, begin, end, minEdge, tilesPerSide, tiles.data());
    };
    ParallelRanges(UseParallel(OpCode::DGEdgeMagnitude, image.NrPixels()), image.GetHeight(), rows);
    return tiles;
}

// The templates are defined in this source file, so callers link to these instantiations; another
// one-byte type needs its own line.
#define KORV_INSTANTIATE(T)                                          \
    template EdgeSums ByteEdgeSums(const OrdImage<T>&, T);           \
    template std::vector<EdgeSums> ByteTileSums(const OrdImage<T>&, T, std::int32_t);
KORV_INSTANTIATE(unsigned char)
KORV_INSTANTIATE(char)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3::rats_detail

#endif
