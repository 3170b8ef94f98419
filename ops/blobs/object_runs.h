#pragma once
// The runs of object (non-zero) pixels of a row, and the runs of one label of a labelled row,
// their ends found 64 pixels at a time from a bit mask: a labelling or a blob measure that works
// on runs spends most of its time finding them otherwise. The masks of up to kMaskBlocks blocks
// of 64 pixels come from one call of a kernel compiled per target (object_runs.cpp), and so do
// the runs of whole rows; scans compiled per target make them inline (object_runs-inl.h).

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>


namespace QZ_Korvcore_V3 {

// Columns x0 ... x1 of one row, and a label for them.
struct ObjectRun {
    std::int32_t x0;
    std::int32_t x1;
    std::int32_t label;
};

namespace object_runs_detail {
// masks[b] bit k set when p[64 b + k] is not 0, for b < blocks (T an integer pixel type).
template <class T>
void NonZeroMasks(const T* p, std::int32_t blocks, std::uint64_t* masks);
// masks[b] bit k set when p[64 b + k] differs from p[64 b + k + 1]; reads p[0] ... p[64 blocks].
template <class T>
void ChangeMasks(const T* p, std::int32_t blocks, std::uint64_t* masks);
}  // namespace object_runs_detail

// The blocks of 64 pixels whose masks one kernel call makes.
inline constexpr std::int32_t kMaskBlocks = 64;

// Bit k set when p[k] is not 0, for k < 64; reads p[0] ... p[63].
template <class T>
inline std::uint64_t NonZeroMask64(const T* p) {
    std::uint64_t m;
    object_runs_detail::NonZeroMasks(p, 1, &m);
    return m;
}

// Bit k set when p[k] is not 0, for k < n <= 64; reads p[0] ... p[n - 1].
template <class T>
inline std::uint64_t NonZeroMaskOf(const T* p, std::int32_t n) {
    if (n == 64) return NonZeroMask64(p);
    std::uint64_t m = 0;
    for (std::int32_t k = 0; k < n; ++k) m |= std::uint64_t{p[k] != 0} << k;
    return m;
}

namespace object_runs_detail {
// The runs of ForEachValueRun, from the masks of its blocks of 64 pixels added left to right.
struct ValueRunBlocks {
    std::int32_t start = 0;  // the column after the last change of the blocks before

    // The block p[0 ... 63] at column x, its change and object masks.
    template <class T, class F>
    void Add(const T* p, std::int32_t x, std::uint64_t changes, std::uint64_t objects, F& f) {
        for (std::uint64_t ends = changes & objects; ends != 0; ends &= ends - 1) {
            const int k = __builtin_ctzll(ends);
            const std::uint64_t before = changes & ((std::uint64_t{1} << k) - 1);
            const std::int32_t x0 = before != 0 ? x + 64 - __builtin_clzll(before) : start;
            f(x0, x + k, p[k]);
        }
        if (changes != 0) start = x + 64 - __builtin_clzll(changes);
    }
};

// The last 1 ... 64 pixels of a row from column x, then 0s: the change mask reads one pixel past
// the row, and the row's last run ends at its last pixel.
template <class T>
struct ValueRunTail {
    T p[65] = {};
    ValueRunTail(const T* row, std::int32_t x, std::int32_t width) {
        for (std::int32_t k = 0; k < width - x; ++k) p[k] = row[x + k];
    }
};
}  // namespace object_runs_detail

// Calls f(x0, x1, v) for every run x0 ... x1 of row[0 .. width) whose pixels all hold the same
// non-zero value v, left to right: the blobs of a labelled row. The run ends come from a mask of
// the places where the value changes, so the cost goes with the runs, not the pixels; a run
// starts after the change before its end. (A scan compiled per target takes the form of
// object_runs-inl.h, whose masks are made inline.)
template <class T, class F>
void ForEachValueRun(const T* row, std::int32_t width, F&& f) {
    object_runs_detail::ValueRunBlocks blocks;
    std::int32_t x = 0;
    // The whole blocks but the last (the change mask reads one pixel past a block).
    const std::int32_t whole = width > 0 ? (width - 1) / 64 : 0;
    std::uint64_t changes[kMaskBlocks], objects[kMaskBlocks];
    for (std::int32_t b0 = 0; b0 < whole; b0 += kMaskBlocks) {
        const std::int32_t count = std::min(kMaskBlocks, whole - b0);
        object_runs_detail::ChangeMasks(row + x, count, changes);
        object_runs_detail::NonZeroMasks(row + x, count, objects);
        for (std::int32_t b = 0; b < count; ++b, x += 64) blocks.Add(row + x, x, changes[b], objects[b], f);
    }
    const object_runs_detail::ValueRunTail<T> tail(row, x, width);
    object_runs_detail::ChangeMasks(tail.p, 1, changes);
    blocks.Add(tail.p, x, changes[0], NonZeroMask64(tail.p), f);
}

// p[0 .. n) = v.
template <class T>
inline void FillRun(T* p, std::int32_t n, T v) {
    std::fill_n(p, n, v);
}

// Copies from[0 .. width) to to[0 .. width) when the two rows have the same object pixels (both
// 0 or both not 0 at every x) and returns true; returns false otherwise, when the object pixels
// of `to` are still those they were. 64 pixels are compared, then copied, at a time.
template <class T>
bool CopyIfSameObjects(const T* from, T* to, std::int32_t width);

// Appends the runs of row[0 .. width) to `runs`, left to right, with label 0.
template <class T>
void AppendObjectRuns(const T* row, std::int32_t width, std::vector<ObjectRun>& runs);

// AppendObjectRuns of the rows first + y * stride, y < rows, each followed by runs.size()
// appended to rowStart: one kernel call for them all.
template <class T>
void AppendObjectRunsOfRows(const T* first, std::int64_t stride, std::int32_t rows, std::int32_t width,
                            std::vector<ObjectRun>& runs, std::vector<std::size_t>& rowStart);

// How many runs of object pixels row[0 .. width) holds: the starts of 64 pixels counted at once.
template <class T>
std::int64_t CountObjectRuns(const T* row, std::int32_t width) {
    std::int64_t runs = 0;
    std::uint64_t before = 0;  // the pixel left of the block, as bit 0
    std::uint64_t masks[kMaskBlocks];
    for (std::int32_t x = 0; x < width; x += 64) {
        const std::int32_t n = std::min<std::int32_t>(64, width - x);
        const std::int32_t b = x / 64 % kMaskBlocks;
        if (b == 0) object_runs_detail::NonZeroMasks(row + x, std::min(kMaskBlocks, (width - x) / 64), masks);
        const std::uint64_t m = n == 64 ? masks[b] : NonZeroMaskOf(row + x, n);
        runs += std::popcount(m & ~((m << 1) | before));
        before = (m >> (n - 1)) & 1;
    }
    return runs;
}

}  // namespace QZ_Korvcore_V3
