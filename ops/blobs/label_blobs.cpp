#include "ops/blobs/label_blobs.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/blobs/label_blobs.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include "core/pixel_type_lists.h"

#include <omp.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/scratch_memory.h"
#include "ops/blobs/object_runs.h"
#include "ops/filters/row_copy.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::label_detail::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// p[0 .. n) = v, n >= 1: whole vectors, the last one ending at p + n over the one before; a run
// shorter than a vector by two overlapping stores of the largest power of two bytes it holds.
// (A loop of pixel stores went a byte at a time: a byte store may alias the run's bounds.)
template <class T>
HWY_INLINE void FillSpan(T* p, std::int32_t n, T v) {
    using U = std::make_unsigned_t<T>;
    U* u = reinterpret_cast<U*>(p);
    const U value = static_cast<U>(v);
    const hn::ScalableTag<U> d;
    const auto lanes = static_cast<std::int32_t>(hn::Lanes(d));
    if (n >= lanes) {
        const auto all = hn::Set(d, value);
        for (std::int32_t i = 0; i + lanes < n; i += lanes) hn::StoreU(all, d, u + i);
        hn::StoreU(all, d, u + n - lanes);
        return;
    }
    constexpr std::int32_t k16 = static_cast<std::int32_t>(16 / sizeof(U));
    if (n >= k16) {
        const hn::CappedTag<U, k16> d16;
        const auto all = hn::Set(d16, value);
        for (std::int32_t i = 0; i + k16 < n; i += k16) hn::StoreU(all, d16, u + i);
        hn::StoreU(all, d16, u + n - k16);
        return;
    }
    // The value in every lane of 8 bytes; every store below starts on a whole pixel.
    static_assert(sizeof(U) <= 4);
    constexpr std::uint64_t kOnes = sizeof(U) == 1   ? 0x0101010101010101u
                                    : sizeof(U) == 2 ? 0x0001000100010001u
                                                     : 0x0000000100000001u;
    const std::uint64_t pattern = value * kOnes;
    auto* b = reinterpret_cast<unsigned char*>(u);
    const std::size_t bytes = static_cast<std::size_t>(n) * sizeof(U);
    auto store = [&](std::size_t size) {
        std::memcpy(b, &pattern, size);
        std::memcpy(b + bytes - size, &pattern, size);
    };
    if (bytes >= 8) store(8);
    else if (bytes >= 4) store(4);
    else if (bytes >= 2) store(2);
    else *b = static_cast<unsigned char>(pattern);
}

// The final labels table[label] over the runs rowStart[y] .. rowStart[y + 1] of rows
// [begin, end) of the rows from pix on: long runs are stores at the target's width.
template <class T>
void FillFinalRuns(T* pix, std::int64_t width, const ObjectRun* runs, const std::size_t* rowStart, std::int64_t begin,
                   std::int64_t end, const std::int32_t* table) {
    for (std::int64_t y = begin; y < end; ++y) {
        T* row = pix + y * width;
        for (std::size_t i = rowStart[y]; i < rowStart[y + 1]; ++i) {
            const ObjectRun r = runs[i];
            FillSpan(row + r.x0, r.x1 - r.x0 + 1, static_cast<T>(table[r.label]));
        }
    }
}

}  // namespace QZ_Korvcore_V3::label_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

namespace {
constexpr const char* kOverflow = "too many candidate components, advice: use Int16 or Int32Image";

// The classes of candidate labels 1 ... Count(): every label points at a smaller label of its
// class or at itself, so the root of a class is its smallest label and a class's members can be
// numbered in one upward walk.
// The table lives in `storage`, whose memory one labelling hands to the next.
class Equivalences {
public:
    explicit Equivalences(std::vector<std::int32_t>& storage) : parent(storage) {
        parent.clear();
        parent.push_back(0);
    }
    std::int32_t Count() const { return static_cast<std::int32_t>(parent.size()) - 1; }
    std::int32_t Add() {
        const auto label = static_cast<std::int32_t>(parent.size());
        parent.push_back(label);
        return label;
    }
    std::int32_t Find(std::int32_t x) {
        std::int32_t* p = parent.data();
        while (p[x] != x) {
            p[x] = p[p[x]];
            x = p[x];
        }
        return x;
    }
    // Joins the two classes under the smaller root and returns it.
    std::int32_t Unite(std::int32_t a, std::int32_t b) {
        a = Find(a);
        b = Find(b);
        joins += a != b;
        if (a < b) {
            parent[b] = a;
            return a;
        }
        parent[a] = b;
        return b;
    }
    // How many times two classes were joined: while it stays, every root stays one.
    std::int64_t Joins() const { return joins; }

    std::vector<std::int32_t>& parent;

private:
    std::int64_t joins = 0;
};

// Where a scan finds its rows: Append(y, width, runs) appends the runs of row y of the strip.
// The rows of an image buffer, each filled first when the pixels come from elsewhere:
template <class T>
struct BufferRows {
    T* first;  // the strip's first row
    std::int64_t width;
    std::int32_t firstRow;  // its row in the image
    const RowFill<T>* fill;  // nullptr: the buffer holds the pixels already

    // Row y, filled first when the pixels come from elsewhere; once per row.
    T* Load(std::int32_t y) const {
        T* row = first + y * width;
        if (fill != nullptr) (*fill)(firstRow + y, row);
        return row;
    }
    void Append(std::int32_t y, std::int32_t w, std::vector<ObjectRun>& runs) const {
        AppendObjectRuns(Load(y), w, runs);
    }
    // Where a scan may leave the candidate labels of row y instead of keeping its runs.
    T* Row(std::int32_t y) const { return first + y * width; }
    // The runs of rows [0, rows), counted up to past `most`; -1 when the pixels come from
    // elsewhere (they would be filled twice).
    std::int64_t RunsIn(std::int32_t rows, std::int32_t w, std::int64_t most) const {
        if (fill != nullptr) return -1;
        std::int64_t runs = 0;
        for (std::int32_t y = 0; y < rows && runs <= most; ++y) runs += CountObjectRuns(Row(y), w);
        return runs;
    }
};

// Rows that are only counted: each is written into one row buffer just before it is read.
template <class T>
struct RingRows {
    std::vector<T> buf;
    std::int32_t firstRow;
    const RowFill<T>* fill;

    RingRows(std::int64_t w, std::int32_t first, const RowFill<T>* f)
        : buf(static_cast<std::size_t>(w)), firstRow(first), fill(f) {}
    void Append(std::int32_t y, std::int32_t w, std::vector<ObjectRun>& runs) {
        (*fill)(firstRow + y, buf.data());
        AppendObjectRuns(buf.data(), w, runs);
    }
};

// Rows given as their runs.
struct GivenRuns {
    const ImageRuns* image;
    std::int32_t firstRow;

    void Append(std::int32_t y, std::int32_t, std::vector<ObjectRun>& runs) const {
        const auto row = static_cast<std::size_t>(firstRow + y);
        const ObjectRun* r = image->runs.data();
        runs.insert(runs.end(), r + image->rowStart[row], r + image->rowStart[row + 1]);
    }
    std::int64_t RunsIn(std::int32_t rows, std::int32_t, std::int64_t) const {
        const auto row = static_cast<std::size_t>(firstRow);
        return static_cast<std::int64_t>(image->rowStart[row + static_cast<std::size_t>(rows)] - image->rowStart[row]);
    }
};

// The runs a scan found in its strip, each with its candidate label (without the strip's base).
// With every row kept, the runs of row y < keptRows are [rowStart[y], rowStart[y + 1]), and the
// rows from keptRows on hold their candidate labels in their pixels; otherwise only the first
// and the last row are kept, and rowStart is empty.
struct StripRuns {
    std::vector<ObjectRun> runs;
    std::vector<std::size_t> rowStart;
    std::size_t firstEnd = 0;  // the first row's runs are [0, firstEnd)
    std::size_t lastBegin = 0;  // the last row's runs are [lastBegin, runs.size())
    std::int32_t keptRows = 0;
    // With labels in the pixels: twins[y] is 1 when row y holds the labels of the row above (or
    // their roots), so its final labels are a copy of the row above's.
    std::vector<std::uint8_t> twins;
};

// The working memory of one labelling: a run list and a class table per piece of rows, the
// classes of all pieces' labels together, and the final number of each label.
struct LabelMemory {
    std::vector<StripRuns> runs;
    std::vector<std::vector<std::int32_t>> tables;
    std::vector<std::int32_t> all;
    std::vector<std::int32_t> numbers;

    std::size_t Bytes() const {
        std::size_t bytes = (all.capacity() + numbers.capacity()) * sizeof(std::int32_t);
        for (const StripRuns& s : runs)
            bytes += s.runs.capacity() * sizeof(ObjectRun) + s.rowStart.capacity() * sizeof(std::size_t);
        for (const std::vector<std::int32_t>& t : tables) bytes += t.capacity() * sizeof(std::int32_t);
        return bytes;
    }
};

// The memory of the last labelling on this thread, taken by the next one (kept by the scratch
// owner): runs and labels written into fresh memory pay a page fault every few hundred entries,
// more than the scan that finds them.

// The memory for a labelling in `pieces` pieces, from the spare memory; given back when done.
class Memory {
public:
    explicit Memory(std::size_t pieces) {
        if (m_->runs.size() < pieces) m_->runs.resize(pieces);
        if (m_->tables.size() < pieces) m_->tables.resize(pieces);
    }
    LabelMemory* operator->() { return &*m_; }

private:
    ScratchLease<LabelMemory> m_;
};

// Rows with more runs than one per kDensePixels pixels cost less as labels in their pixels,
// mapped pixel by pixel at the end, than as runs kept for the end: a run list that holds most
// of the image's pixels is written and read again from memory (and, beyond the memory kept
// between calls, pays a page fault every few hundred runs): at most 32 MiB of runs are kept.
constexpr std::size_t kDensePixels = 8;
constexpr std::size_t kMostKeptRuns = (std::size_t{32} << 20) / sizeof(ObjectRun);

// First pass over the `rows` rows of `source`; the first of them counts as the image's first
// row. A run takes the class of the run above that touches its first pixel, and a new
// candidate label when there is none, as a scan pixel by pixel would give them, so the labels
// needed are the same; then it joins the classes of the other runs it touches above. Returns
// false when the rows need more than `limit` labels: the runs before the one that needed label
// limit + 1 are kept (rowStart then ends at the last of them).
// With `toPixels` (the source's rows writable, and the labels within the pixel type), the rows
// after the runs turn dense, or too many to keep, get their candidate labels in their pixels
// instead of in kept runs; a refusal then leaves them there as it would have written them.
template <class T, bool Eight, class Rows>
bool ScanStrip(Rows& source, std::int32_t rows, std::int32_t width, std::int32_t limit, bool keepAll, bool toPixels,
               Equivalences& eq, StripRuns& out) {
    // How far a run above may lie beside a run and still touch it.
    constexpr std::int32_t d = Eight ? 1 : 0;
    if constexpr (!requires { source.Row(0); }) toPixels = false;
    std::vector<ObjectRun>& runs = out.runs;
    runs.clear();
    out.rowStart.clear();
    out.firstEnd = out.lastBegin = 0;
    out.keptRows = rows;
    out.twins.assign(toPixels ? static_cast<std::size_t>(rows) : 0, 0);
    if (keepAll) {
        out.rowStart.reserve(static_cast<std::size_t>(rows) + 1);
        out.rowStart.push_back(0);
    }
    // The runs before keptEnd stay; the row above is moved to follow them.
    std::size_t keptEnd = std::numeric_limits<std::size_t>::max();
    bool inPixels = false;
    std::int64_t joinsAtRow = 0;  // eq.Joins() when the row began
    std::size_t prevBegin = 0, prevEnd = 0;
    for (std::int32_t y = 0; y < rows; ++y) {
        if (prevBegin > keptEnd) {
            std::copy(runs.begin() + static_cast<std::ptrdiff_t>(prevBegin), runs.end(),
                      runs.begin() + static_cast<std::ptrdiff_t>(keptEnd));
            runs.resize(keptEnd + (prevEnd - prevBegin));
            prevBegin = keptEnd;
            prevEnd = runs.size();
        }
        const std::int64_t joinsAtAbove = joinsAtRow;
        joinsAtRow = eq.Joins();
        T* loaded = nullptr;  // the row, when it was read already
        if constexpr (requires { source.Row(y); }) {
            if (inPixels && y > out.keptRows) {
                // A row whose object pixels are those of the row above, which holds labels:
                // each run touches its twin above alone, so it takes its class and needs no
                // label and no join; the runs above stand for the row's own further on.
                // The labels above are roots still when no classes were joined since that row
                // began; otherwise their roots are looked up.
                loaded = source.Load(y);
                if (CopyIfSameObjects(source.Row(y - 1), loaded, width)) {
                    out.twins[static_cast<std::size_t>(y)] = 1;
                    if (eq.Joins() == joinsAtAbove) continue;
                    ObjectRun* r = runs.data();
                    for (std::size_t k = prevBegin; k < prevEnd; ++k) {
                        r[k].label = eq.Find(r[k].label);
                        FillRun(loaded + r[k].x0, r[k].x1 - r[k].x0 + 1, static_cast<T>(r[k].label));
                    }
                    continue;
                }
            }
        }
        const std::size_t curBegin = runs.size();
        // Room for the row's runs, guessed from the y rows so far: a run list grown by doubling
        // copies itself over and over (and, far larger than the memory kept between calls,
        // pays the page faults of both copies).
        const std::size_t mostPerRow = static_cast<std::size_t>(width) / 2 + 1;
        if (runs.capacity() - curBegin < mostPerRow) {
            const std::size_t guess = keepAll && !inPixels && y > 0 ? curBegin / static_cast<std::size_t>(y) *
                                                                          static_cast<std::size_t>(rows - y)
                                                                    : 0;
            runs.reserve(std::max(curBegin + mostPerRow + guess, 2 * runs.capacity()));
        }
        if (loaded != nullptr) {
            AppendObjectRuns(loaded, width, runs);
        } else {
            source.Append(y, width, runs);
        }
        const std::size_t curEnd = runs.size();
        ObjectRun* r = runs.data();
        // The candidate labels of this row's runs [curBegin, end) in its pixels.
        auto toRow = [&](std::size_t end) {
            if constexpr (requires { source.Row(y); }) {
                T* row = source.Row(y);
                for (std::size_t i = curBegin; i < end; ++i)
                    FillRun(row + r[i].x0, r[i].x1 - r[i].x0 + 1, static_cast<T>(r[i].label));
            }
        };
        std::size_t j = prevBegin;
        for (std::size_t i = curBegin; i < curEnd; ++i) {
            const std::int32_t x0 = r[i].x0, x1 = r[i].x1;
            while (j < prevEnd && r[j].x1 + d < x0) ++j;
            std::size_t k = j;
            std::int32_t l;
            if (k < prevEnd && r[k].x0 <= x0 + d) {
                l = eq.Find(r[k].label);
                ++k;
            } else if (eq.Count() == limit) {
                if (inPixels) {
                    toRow(i);
                } else {
                    runs.resize(i);
                    if (keepAll) out.rowStart.push_back(i);
                }
                return false;
            } else {
                l = eq.Add();
            }
            for (; k < prevEnd && r[k].x0 <= x1 + d; ++k) l = eq.Unite(l, r[k].label);
            r[i].label = l;
        }
        if (inPixels) {
            toRow(curEnd);
        } else if (keepAll) {
            out.rowStart.push_back(curEnd);
            if (toPixels && (curEnd * kDensePixels > static_cast<std::size_t>(y + 1) * static_cast<std::size_t>(width) ||
                             curEnd > kMostKeptRuns)) {
                inPixels = true;
                out.keptRows = y + 1;
                keptEnd = curEnd;
            }
        }
        if (y == 0) {
            out.firstEnd = curEnd;
            if (!keepAll) keptEnd = curEnd;
        }
        prevBegin = curBegin;
        prevEnd = curEnd;
    }
    out.lastBegin = prevBegin;
    return true;
}

template <class T, class Rows>
bool Scan(Rows& source, std::int32_t rows, std::int32_t width, std::int32_t limit, bool eight, bool keepAll,
          bool toPixels, Equivalences& eq, StripRuns& out) {
    // One column: the 8-neighbourhood adds nothing to the pixel above.
    if (eight && width > 1) return ScanStrip<T, true>(source, rows, width, limit, keepAll, toPixels, eq, out);
    return ScanStrip<T, false>(source, rows, width, limit, keepAll, toPixels, eq, out);
}

// Final numbers 1, 2, ... of the classes in the order of their smallest labels; entry 0 is 0.
// A non-root's parent is smaller, so it is numbered before it.
std::int32_t NumberClasses(const std::vector<std::int32_t>& parent, std::vector<std::int32_t>& numbers) {
    numbers.resize(parent.size());
    numbers[0] = 0;
    std::int32_t n = 0;
    for (std::size_t i = 1; i < parent.size(); ++i)
        numbers[i] = parent[i] == static_cast<std::int32_t>(i) ? ++n : numbers[parent[i]];
    return n;
}

// Writes value(run) over every run of rows [begin, end) of the strip whose first row is `pix`.
template <class T, class Value>
void FillRuns(T* pix, std::int64_t width, const StripRuns& s, std::int64_t begin, std::int64_t end, Value value) {
    const ObjectRun* r = s.runs.data();
    for (std::int64_t y = begin; y < end; ++y) {
        T* row = pix + y * width;
        for (std::size_t i = s.rowStart[static_cast<std::size_t>(y)]; i < s.rowStart[static_cast<std::size_t>(y) + 1];
             ++i) {
            FillRun(row + r[i].x0, r[i].x1 - r[i].x0 + 1, value(r[i].label));
        }
    }
}

// A refused scan leaves candidate label base + l on the pixels of the runs it labelled.
template <class T>
void WriteCandidates(T* pix, std::int64_t width, const StripRuns& s, std::int32_t base) {
    FillRuns(pix, width, s, 0, static_cast<std::int64_t>(s.rowStart.size()) - 1,
             [base](std::int32_t l) { return static_cast<T>(base + l); });
}

// row[x] = table[row[x]] on the object pixels of row[0 .. width), which hold candidate labels.
template <class T>
void MapCandidates(T* row, std::int32_t width, const std::int32_t* table) {
    const auto map = [&](std::int32_t x, std::uint64_t m) {
        for (; m != 0; m &= m - 1) {
            T& p = row[x + __builtin_ctzll(m)];
            p = static_cast<T>(table[static_cast<std::int32_t>(p)]);
        }
    };
    // The masks of many blocks from one kernel call: a call per block costs as much as its map.
    std::uint64_t masks[kMaskBlocks];
    std::int32_t x = 0;
    for (const std::int32_t whole = width / 64; x / 64 < whole;) {
        const std::int32_t count = std::min(kMaskBlocks, whole - x / 64);
        object_runs_detail::NonZeroMasks(row + x, count, masks);
        for (std::int32_t k = 0; k < count; ++k, x += 64) map(x, masks[k]);
    }
    if (x < width) map(x, NonZeroMaskOf(row + x, width - x));
}

// Where the final labels go: the pixels of the image buffer `pix`, or the label fields of the
// runs `runs`; neither when both are nullptr (a count alone).
template <class T>
struct Target {
    T* pix = nullptr;
    ImageRuns* runs = nullptr;
    bool KeepsRuns() const { return pix != nullptr || runs != nullptr; }
};

// The final labels table[l] of the runs of rows [begin, end) of a strip whose first row is the
// image's row firstRow.
template <class T>
void WriteFinal(const Target<T>& target, std::int64_t width, std::int32_t firstRow, const StripRuns& s,
                std::int64_t begin, std::int64_t end, const std::int32_t* table) {
    if (target.pix != nullptr) {
        T* pix = target.pix + firstRow * width;
        const std::int64_t kept = std::min<std::int64_t>(end, s.keptRows);
        if (begin < kept)
            KORV_DISPATCH_IN(label_detail::, FillFinalRuns<T>)(pix, width, s.runs.data(), s.rowStart.data(), begin,
                                                               kept, table);
        // A twin of the row above (a dense row like the one above holds a copy of its labels, or
        // their roots) takes a copy of its final labels, once those are written: not at the
        // range's first row, whose row above another thread may be writing.
        const std::int64_t first = std::max(begin, kept);
        for (std::int64_t y = first; y < end; ++y) {
            T* row = pix + y * width;
            if (y > first && s.twins[static_cast<std::size_t>(y)] != 0) {
                row_copy::CopyRow(row - width, width, row);
                continue;
            }
            MapCandidates(row, static_cast<std::int32_t>(width), table);
        }
        return;
    }
    ObjectRun* out = target.runs->runs.data() + target.runs->rowStart[static_cast<std::size_t>(firstRow)];
    for (std::size_t i = s.rowStart[static_cast<std::size_t>(begin)]; i < s.rowStart[static_cast<std::size_t>(end)]; ++i)
        out[i].label = table[s.runs[i].label];
}

// The labelling of a height x width image whose rows `MakeRows(firstRow)` gives (BufferRows,
// RingRows or GivenRuns). With `relabel` false only the count is made and the pixels keep their
// values; with it true the final labels go to `target`, shared with the team when `team` is
// true and the image large enough.
template <class T, class MakeRows>
std::int32_t LabelSerial(std::int32_t height, std::int32_t width, Target<T> target, bool eight, bool team,
                         bool relabel, MakeRows makeRows) {
    T* pix = target.pix;
    const char* name = !eight ? "LabelBlobs4" : width == 1 ? "LabelBlobs8Width1" : "LabelBlobs8";
    Memory memory(1);
    Equivalences eq(memory->tables[0]);
    auto rows = makeRows(0);
    StripRuns& runs = memory->runs[0];
    // The final labels are written over the candidates only when relabelling; the labels fit
    // the pixels as the limit is the type's.
    if (!Scan<T>(rows, height, width, std::numeric_limits<T>::max(), eight, target.KeepsRuns(), relabel, eq, runs)) {
        if (pix != nullptr) WriteCandidates(pix, width, runs, 0);
        RaiseOrDefer(name, kOverflow);
        return 0;
    }
    const std::int32_t n = NumberClasses(eq.parent, memory->numbers);
    if (!relabel) return n;
    const std::int32_t* table = memory->numbers.data();
    ParallelRanges(team && UseParallel(OpCode::LUT, std::int64_t{height} * width), height,
                   [&](std::int64_t begin, std::int64_t end) { WriteFinal(target, width, 0, runs, begin, end, table); });
    return n;
}

// Joins the classes of the runs of `below`'s first row with those of the runs they touch in
// `above`'s last row (labels offset by the pieces' bases) and returns how many of those runs
// touch a run above at their first pixel: a scan through both pieces would have given them the
// class above instead of a new label.
std::int32_t JoinBorder(const StripRuns& above, const StripRuns& below, std::int32_t upBase, std::int32_t curBase,
                        std::int32_t d, Equivalences& all) {
    std::int32_t taken = 0;
    std::size_t j = above.lastBegin;
    const std::size_t upEnd = above.runs.size();
    for (std::size_t i = 0; i < below.firstEnd; ++i) {
        const ObjectRun& r = below.runs[i];
        while (j < upEnd && above.runs[j].x1 + d < r.x0) ++j;
        if (j < upEnd && above.runs[j].x0 <= r.x0 + d) ++taken;
        for (std::size_t k = j; k < upEnd && above.runs[k].x0 <= r.x1 + d; ++k)
            all.Unite(curBase + r.label, upBase + above.runs[k].label);
    }
    return taken;
}

// The rows of strip s of `strips`: the last takes what the equal ones leave.
std::int32_t StripRows(std::int32_t height, std::int32_t strips, std::int32_t s) {
    const std::int32_t rowsPerStrip = height / strips;
    return s == strips - 1 ? height - s * rowsPerStrip : rowsPerStrip;
}

// Whether every strip holds at most as many runs as it may take candidate labels, so that none
// can be refused and the strips give what one scan of the image gives. Only where the runs are
// counted cheaply (pixels in the buffer, or runs given); false for rows filled from elsewhere.
template <class T, class MakeRows>
bool StripsWithinLimits(std::int32_t height, std::int32_t width, std::int32_t strips, MakeRows& makeRows) {
    const std::int64_t perStrip = std::numeric_limits<T>::max() / strips;
    for (std::int32_t s = 0; s < strips; ++s) {
        const auto rows = makeRows(s * (height / strips));
        if constexpr (requires { rows.RunsIn(0, 0, 0); }) {
            const std::int64_t runs = rows.RunsIn(StripRows(height, strips, s), width, perStrip);
            if (runs < 0 || runs > perStrip) return false;
        } else {
            return false;
        }
    }
    return true;
}

// Pieces per strip: a thread the system runs late then holds up a piece, not a strip.
constexpr std::int32_t kPiecesPerStrip = 4;

// The labelling in one strip per thread, each strip cut into a few pieces that the team scans
// in any order. A strip holds at most the type's largest value divided by the strips in
// candidate labels, as many as a scan of the whole strip would make: the pieces' labels, less
// those of the runs that a piece above would have lent its class. A strip that needs more is
// refused; the pixels of the image then get what a scan of each strip leaves.
// With `team` false the strips run on the calling thread one after another, each one piece,
// with the same result.
template <class T, class MakeRows>
std::int32_t LabelStrips(std::int32_t height, std::int32_t width, Target<T> target, bool eight, std::int32_t strips,
                         bool team, bool relabel, MakeRows makeRows) {
    const std::int32_t rowsPerStrip = height / strips;
    const std::int32_t perStrip = std::numeric_limits<T>::max() / strips;
    auto stripRows = [&](std::int32_t s) { return StripRows(height, strips, s); };
    // On the calling thread alone a strip is one piece: pieces only cost joins there.
    const std::int32_t cuts = team ? std::min(kPiecesPerStrip, rowsPerStrip) : 1;
    const std::int32_t pieces = strips * cuts;
    auto pieceStart = [&](std::int32_t p) {
        const std::int32_t s = p / cuts, c = p % cuts;
        return s * rowsPerStrip + static_cast<std::int32_t>(std::int64_t{stripRows(s)} * c / cuts);
    };
    auto pieceRows = [&](std::int32_t p) { return (p + 1 == pieces ? height : pieceStart(p + 1)) - pieceStart(p); };
    // The scan and the final labels: two loops around the serial joining.
    ParallelSteps<struct LabelStripsSteps> steps(team, std::int64_t{height} * width);

    Memory memory(static_cast<std::size_t>(pieces));
    std::vector<Equivalences> tables;
    tables.reserve(static_cast<std::size_t>(pieces));
    for (std::int32_t p = 0; p < pieces; ++p) tables.emplace_back(memory->tables[static_cast<std::size_t>(p)]);
    using Rows = decltype(makeRows(0));
    std::vector<Rows> sources;
    sources.reserve(static_cast<std::size_t>(pieces));
    for (std::int32_t p = 0; p < pieces; ++p) sources.push_back(makeRows(pieceStart(p)));
    std::vector<StripRuns>& runs = memory->runs;
    const bool keepAll = target.KeepsRuns();
    // Candidate labels may go to the pixels when relabelling, they fit the pixel type and no
    // strip can be refused (its refusal leaves other pixels).
    const bool toPixels = relabel && std::numeric_limits<T>::max() == std::numeric_limits<std::int32_t>::max() &&
                          std::int64_t{height - (strips - 1) * rowsPerStrip} * ((std::int64_t{width} + 1) / 2) <= perStrip;
    ParallelFor(team, pieces, [&](std::int64_t p) {
        Scan<T>(sources[p], pieceRows(static_cast<std::int32_t>(p)), width, std::numeric_limits<std::int32_t>::max(),
                eight, keepAll, toPixels, tables[p], runs[p]);
    });

    // One table of all candidate labels, piece after piece: piece p's label l is entry
    // offset[p] + l, so the order of entries is the order of the candidate labels.
    std::vector<std::int64_t> offset(static_cast<std::size_t>(pieces) + 1, 0);
    for (std::int32_t p = 0; p < pieces; ++p) offset[p + 1] = offset[p] + tables[p].Count();
    Equivalences all(memory->all);
    all.parent.resize(static_cast<std::size_t>(offset[pieces]) + 1);
    for (std::int32_t p = 0; p < pieces; ++p) {
        const std::vector<std::int32_t>& t = tables[p].parent;
        for (std::size_t l = 1; l < t.size(); ++l) all.parent[offset[p] + l] = static_cast<std::int32_t>(offset[p] + t[l]);
    }
    // The runs of each piece's first row joined with those they touch in the last row above.
    const std::int32_t d = eight ? 1 : 0;
    std::vector<std::int64_t> stripLabels(static_cast<std::size_t>(strips), 0);
    for (std::int32_t p = 0; p < pieces; ++p) {
        stripLabels[p / cuts] += tables[p].Count();
        if (p == 0) continue;
        const std::int32_t taken = JoinBorder(runs[p - 1], runs[p], static_cast<std::int32_t>(offset[p - 1]),
                                              static_cast<std::int32_t>(offset[p]), d, all);
        if (p % cuts != 0) stripLabels[p / cuts] -= taken;
    }
    if (std::any_of(stripLabels.begin(), stripLabels.end(), [perStrip](std::int64_t n) { return n > perStrip; })) {
        if (target.pix != nullptr) {
            // Each strip scanned again up to its limit: the pixels it labelled get its candidates.
            for (std::int32_t s = 0; s < strips; ++s) {
                const std::int32_t first = s * rowsPerStrip;
                BufferRows<T> rows{target.pix + std::int64_t{first} * width, width, first, nullptr};
                Equivalences eq(memory->tables[0]);
                StripRuns& stripRuns = runs[0];
                Scan<T>(rows, stripRows(s), width, perStrip, eight, true, false, eq, stripRuns);
                WriteCandidates(rows.first, width, stripRuns, s * perStrip);
            }
        }
        RaiseOrDefer("LabelBlobs", kOverflow);
        return 0;
    }

    const std::int32_t n = NumberClasses(all.parent, memory->numbers);
    if (!relabel) return n;
    const std::int32_t* numbers = memory->numbers.data();
    ParallelFor(team && UseParallel(OpCode::Threshold, std::int64_t{height} * width), pieces, [&](std::int64_t p) {
        const auto piece = static_cast<std::int32_t>(p);
        WriteFinal(target, width, pieceStart(piece), runs[p], 0, pieceRows(piece), numbers + offset[p]);
    });
    return n;
}

// Below this many pixels, and this many for each thread, the team does not pay for the strips:
// waking it, and rows spread over the cores' caches, cost more than one core takes to label the
// whole image.
constexpr std::int64_t kTeamPixels = std::int64_t{1} << 20;
constexpr std::int64_t kTeamPixelsPerThread = std::int64_t{1} << 17;

// The labelling on the calling thread, or in strips when the team has more than one thread, of
// a height x width image whose rows makeRows gives. The strips and their limits follow from the
// thread count alone, so that whether an image is refused never depends on its size; a small
// image's strips run on the calling thread. When no strip can reach its limit (fewer runs in the
// whole image, or in each strip, than a strip may hold labels) the strips give what one scan
// gives, and the image is scanned whole.
template <class T, class MakeRows>
std::int32_t LabelRows(std::int32_t height, std::int32_t width, Target<T> target, Connected connected, bool relabel,
                       MakeRows makeRows) {
    const bool eight = connected == Connected::EightConnected;
    const std::int32_t threads = omp_get_max_threads();
    // More strips than labels would leave a strip without any: such a team labels serially.
    if (threads <= 1 || height < 2 * static_cast<std::int64_t>(threads) || width == 1 ||
        std::numeric_limits<T>::max() / threads == 0)
        return LabelSerial(height, width, target, eight, true, relabel, makeRows);
    const std::int64_t pixels = std::int64_t{height} * width;
    // No limit for small loops (the tests of the threads) shares every image's strips.
    const bool large = pixels >= std::max(kTeamPixels, threads * kTeamPixelsPerThread);
    const bool shares = (large || SmallLoopLimit() == 0) && UseParallel(OpCode::LabelBlobs, pixels);
    // One verdict for the whole labelling, judged on its runs: a machine busy with other work
    // keeps it on the calling thread.
    const JointLoops<struct LabelTeam> verdict(shares, pixels);
    const bool team = shares && !verdict.Alone();
    // A row holds at most (width + 1) / 2 runs, and a run takes at most one candidate label.
    const std::int64_t mostRuns = std::int64_t{height} * ((std::int64_t{width} + 1) / 2);
    if (!team && (mostRuns <= std::numeric_limits<T>::max() / threads ||
                  StripsWithinLimits<T>(height, width, threads, makeRows)))
        return LabelSerial(height, width, target, eight, false, relabel, makeRows);
    return LabelStrips(height, width, target, eight, threads, team, relabel, makeRows);
}

template <class T>
std::int32_t Label(IntImage<T>& image, Connected connected, bool relabel, const RowFill<T>* fill = nullptr) {
    if (!image.IsInitialised()) {
        RaiseOrDefer("LabelBlobs", "image is not initialised");
        return 0;
    }
    image.SetConnected(connected);
    T* pix = image.GetFirstPixelPtr();
    const std::int64_t width = image.GetWidth();
    return LabelRows(image.GetHeight(), image.GetWidth(), Target<T>{pix}, connected, relabel, [=](std::int32_t firstRow) {
        return BufferRows<T>{pix + firstRow * width, width, firstRow, fill};
    });
}
}  // namespace

template <class T>
std::int32_t LabelBlobsSerial(IntImage<T>& image, Connected connected) {
    if (!image.IsInitialised()) {
        RaiseOrDefer("LabelBlobs", "image is not initialised");
        return 0;
    }
    image.SetConnected(connected);
    T* pix = image.GetFirstPixelPtr();
    const std::int64_t width = image.GetWidth();
    return LabelSerial(image.GetHeight(), image.GetWidth(), Target<T>{pix}, connected == Connected::EightConnected, true,
                       true, [=](std::int32_t firstRow) {
        return BufferRows<T>{pix + firstRow * width, width, firstRow, nullptr};
    });
}

template <class T>
std::int32_t LabelBlobs(IntImage<T>& image, Connected connected) {
    return Label(image, connected, true);
}

template <class T>
std::int32_t CountBlobs(IntImage<T>& image, Connected connected) {
    return Label(image, connected, false);
}

template <class T>
std::int32_t LabelBlobsOfRows(IntImage<T>& image, Connected connected, const RowFill<T>& fill) {
    return Label(image, connected, true, &fill);
}

template <class T>
std::int32_t CountBlobsOfRows(std::int32_t height, std::int32_t width, Connected connected, const RowFill<T>& fill) {
    return LabelRows<T>(height, width, Target<T>{}, connected, false, [&fill, width](std::int32_t firstRow) {
        return RingRows<T>(width, firstRow, &fill);
    });
}

template <class T>
std::int32_t LabelRuns(std::int32_t height, std::int32_t width, Connected connected, ImageRuns& image) {
    return LabelRows<T>(height, width, Target<T>{nullptr, &image}, connected, true,
                        [&image](std::int32_t firstRow) { return GivenRuns{&image, firstRow}; });
}

template <class T>
std::int32_t CountRuns(std::int32_t height, std::int32_t width, Connected connected, const ImageRuns& image) {
    return LabelRows<T>(height, width, Target<T>{}, connected, false,
                        [&image](std::int32_t firstRow) { return GivenRuns{&image, firstRow}; });
}

template <class T>
ImageRuns ObjectRunsOf(const IntImage<T>& image) {
    const std::int32_t height = image.GetHeight(), width = image.GetWidth();
    constexpr std::int32_t kBandRows = 64;
    const std::int32_t bands = (height + kBandRows - 1) / kBandRows;
    // The runs of the rows of bands [firstBand, endBand) appended to `to`.
    auto findRows = [&image, height, width](std::int64_t firstBand, std::int64_t endBand, ImageRuns& to) {
        const auto first = static_cast<std::int32_t>(firstBand * kBandRows);
        const auto last = static_cast<std::int32_t>(std::min<std::int64_t>(height, endBand * kBandRows));
        AppendObjectRunsOfRows(image.GetFirstPixelPtr() + std::int64_t{first} * width, width, last - first, width,
                               to.runs, to.rowStart);
    };
    ImageRuns all;
    all.rowStart.reserve(static_cast<std::size_t>(height) + 1);
    all.rowStart.push_back(0);
    // Bands found by several threads are joined after; one range of them all (one thread) goes
    // straight into the result, saving the copy.
    std::vector<ImageRuns> found(static_cast<std::size_t>(bands));
    bool whole = false;
    ParallelRanges(UseParallel(OpCode::LabelBlobs, std::int64_t{height} * width), bands,
                   [&](std::int64_t begin, std::int64_t end) {
                       if (begin == 0 && end == bands) {
                           whole = true;
                           findRows(begin, end, all);
                           return;
                       }
                       for (std::int64_t band = begin; band < end; ++band) {
                           ImageRuns& b = found[static_cast<std::size_t>(band)];
                           b.rowStart.push_back(0);
                           findRows(band, band + 1, b);
                       }
                   });
    if (whole) return all;
    std::size_t total = 0;
    for (const ImageRuns& b : found) total += b.runs.size();
    all.runs.reserve(total);
    for (const ImageRuns& b : found) {
        const std::size_t base = all.runs.size();
        all.runs.insert(all.runs.end(), b.runs.begin(), b.runs.end());
        for (std::size_t k = 1; k < b.rowStart.size(); ++k) all.rowStart.push_back(base + b.rowStart[k]);
    }
    return all;
}

#define KORV_INSTANTIATE(T)                                                   \
    template std::int32_t LabelBlobs(IntImage<T>&, Connected);                \
    template std::int32_t LabelBlobsSerial(IntImage<T>&, Connected);          \
    template std::int32_t CountBlobs(IntImage<T>&, Connected);                \
    template std::int32_t LabelBlobsOfRows(IntImage<T>&, Connected, const RowFill<T>&); \
    template std::int32_t CountBlobsOfRows(std::int32_t, std::int32_t, Connected, const RowFill<T>&); \
    template std::int32_t LabelRuns<T>(std::int32_t, std::int32_t, Connected, ImageRuns&);          \
    template std::int32_t CountRuns<T>(std::int32_t, std::int32_t, Connected, const ImageRuns&);    \
    template ImageRuns ObjectRunsOf(const IntImage<T>&);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
