#include "ops/blobs/object_runs.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/blobs/object_runs.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "ops/blobs/object_runs-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::object_runs_detail::HWY_NAMESPACE {

template <class T>
void NonZeroMasksAt(const T* p, std::int32_t blocks, std::uint64_t* masks) {
    for (std::int32_t b = 0; b < blocks; ++b) masks[b] = NonZeroMask64At(p + std::int64_t{64} * b);
}

// Appends the run [x0, x1] with label 0, each field stored in place: a run built on the stack
// and copied as one 8-byte word waited for its two 4-byte halves to reach memory.
HWY_INLINE void AddRun(std::vector<ObjectRun>& runs, std::int32_t x0, std::int32_t x1) {
    ObjectRun& run = runs.emplace_back();
    run.x0 = x0;
    run.x1 = x1;
}

// AppendObjectRuns, each block's mask made where it is read: a row of runs is mostly a few
// blocks, and a table of masks written and read back, or a call per row, costs as much as them.
template <class T>
HWY_INLINE void AppendRunsOfRow(const T* row, std::int32_t width, std::vector<ObjectRun>& runs) {
    std::int32_t open = -1;  // the first column of the run still open at the block's start, or -1
    for (std::int32_t x = 0; x < width; x += 64) {
        std::uint64_t m = 0;
        if (width - x >= 64) {
            m = NonZeroMask64At(row + x);
        } else {
            for (std::int32_t k = 0; k < width - x; ++k) m |= std::uint64_t{row[x + k] != 0} << k;
        }
        const std::uint64_t before = open >= 0 ? 1 : 0;  // the pixel left of the block, as bit 0
        if (m == (before != 0 ? ~std::uint64_t{0} : 0)) continue;
        // Bits where a run starts, and where one has ended (the first background pixel after it).
        // They alternate, an end first when a run is open; past the row's end the mask is clear,
        // so a run open there ends on the row's last pixel.
        std::uint64_t starts = m & ~((m << 1) | before);
        std::uint64_t ends = ~m & ((m << 1) | before);
        if (open >= 0 && ends != 0) {
            AddRun(runs, open, x + __builtin_ctzll(ends) - 1);
            ends &= ends - 1;
            open = -1;
        }
        for (; starts != 0; starts &= starts - 1) {
            const std::int32_t x0 = x + __builtin_ctzll(starts);
            if (ends == 0) {
                open = x0;
                break;
            }
            AddRun(runs, x0, x + __builtin_ctzll(ends) - 1);
            ends &= ends - 1;
        }
    }
    if (open >= 0) AddRun(runs, open, width - 1);
}

template <class T>
void AppendObjectRunsAt(const T* row, std::int32_t width, std::vector<ObjectRun>& runs) {
    AppendRunsOfRow(row, width, runs);
}

template <class T>
void AppendObjectRunsOfRowsAt(const T* first, std::int64_t stride, std::int32_t rows, std::int32_t width,
                              std::vector<ObjectRun>& runs, std::vector<std::size_t>& rowStart) {
    for (std::int32_t y = 0; y < rows; ++y) {
        AppendRunsOfRow(first + y * stride, width, runs);
        rowStart.push_back(runs.size());
    }
}

// Each block's two masks made where they are compared, and the block copied while it is near:
// a row twinned with the row above is mostly read once.
template <class T>
bool CopyIfSameObjectsAt(const T* from, T* to, std::int32_t width) {
    std::int32_t x = 0;
    for (; width - x >= 64; x += 64) {
        if (NonZeroMask64At(from + x) != NonZeroMask64At(to + x)) return false;
        std::memcpy(to + x, from + x, 64 * sizeof(T));
    }
    for (std::int32_t k = x; k < width; ++k)
        if ((from[k] != 0) != (to[k] != 0)) return false;
    std::memcpy(to + x, from + x, static_cast<std::size_t>(width - x) * sizeof(T));
    return true;
}

template <class T>
void ChangeMasksAt(const T* p, std::int32_t blocks, std::uint64_t* masks) {
    for (std::int32_t b = 0; b < blocks; ++b) masks[b] = ChangeMask64At(p + std::int64_t{64} * b);
}

}  // namespace QZ_Korvcore_V3::object_runs_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3::object_runs_detail {

template <class T>
void NonZeroMasks(const T* p, std::int32_t blocks, std::uint64_t* masks) {
    KORV_DISPATCH(NonZeroMasksAt<T>)(p, blocks, masks);
}
template <class T>
void ChangeMasks(const T* p, std::int32_t blocks, std::uint64_t* masks) {
    KORV_DISPATCH(ChangeMasksAt<T>)(p, blocks, masks);
}

// The element types the runs are found in: the bytes, 16 and 32 bits.
#define KORV_OBJECT_RUN_TYPES(X) X(char) X(signed char) X(unsigned char) X(short) X(int)

#define KORV_INSTANTIATE(T)                                                          \
    template void NonZeroMasks(const T*, std::int32_t, std::uint64_t*);              \
    template void ChangeMasks(const T*, std::int32_t, std::uint64_t*);
KORV_OBJECT_RUN_TYPES(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3::object_runs_detail

namespace QZ_Korvcore_V3 {

template <class T>
void AppendObjectRuns(const T* row, std::int32_t width, std::vector<ObjectRun>& runs) {
    KORV_DISPATCH_IN(object_runs_detail::, AppendObjectRunsAt<T>)(row, width, runs);
}
template <class T>
bool CopyIfSameObjects(const T* from, T* to, std::int32_t width) {
    return KORV_DISPATCH_IN(object_runs_detail::, CopyIfSameObjectsAt<T>)(from, to, width);
}
template <class T>
void AppendObjectRunsOfRows(const T* first, std::int64_t stride, std::int32_t rows, std::int32_t width,
                            std::vector<ObjectRun>& runs, std::vector<std::size_t>& rowStart) {
    KORV_DISPATCH_IN(object_runs_detail::, AppendObjectRunsOfRowsAt<T>)(first, stride, rows, width, runs, rowStart);
}

#define KORV_INSTANTIATE(T)                                                                   \
    template void AppendObjectRuns(const T*, std::int32_t, std::vector<ObjectRun>&);          \
    template bool CopyIfSameObjects(const T*, T*, std::int32_t);                               \
    template void AppendObjectRunsOfRows(const T*, std::int64_t, std::int32_t, std::int32_t, \
                                         std::vector<ObjectRun>&, std::vector<std::size_t>&);
KORV_OBJECT_RUN_TYPES(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#undef KORV_OBJECT_RUN_TYPES

#endif
