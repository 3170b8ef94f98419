#include "ops/blob_analysis/blob_pixel_passes.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/blob_analysis/blob_pixel_passes.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "core/pixel_type_lists.h"
#include "ops/blobs/object_runs-inl.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

// The scans compiled per target, each with its run finder inlined (the masks of a row's blocks
// are made where the scan reads them), and chosen once per call.
HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::blob_passes::HWY_NAMESPACE {

namespace {

constexpr std::int32_t kMax = BlobAnalyseResult::kMaxInt;

// The integer fields of one record while a scan accumulates; the start values are the neutral
// elements of the minima and maxima, so the first pixel sets every field to its own x or y.
struct Geom {
    std::int32_t area = 0;
    std::int32_t left = kMax, right = 0, top = kMax, bottom = 0;
    std::int32_t leftMostTop = kMax, leftMostBottom = 0, rightMostTop = kMax, rightMostBottom = 0;
    std::int32_t topMostLeft = kMax, topMostRight = 0, bottomMostLeft = kMax, bottomMostRight = 0;
};

// The moment sums in the order of the record's fields; the first- and second-order ones lie in
// the first eight.
enum Sum { SY, SYY, SYYY, SX, SXY, SXYY, SXYYY, SXX, SXXY, SXXYY, SXXYYY, SXXX };
constexpr int kFirstSecondSums = SXX + 1;
constexpr double BlobAnalyseResult::* kSumFields[] = {
    &BlobAnalyseResult::sumY,    &BlobAnalyseResult::sumYY,    &BlobAnalyseResult::sumYYY,
    &BlobAnalyseResult::sumX,    &BlobAnalyseResult::sumXY,    &BlobAnalyseResult::sumXYY,
    &BlobAnalyseResult::sumXYYY, &BlobAnalyseResult::sumXX,    &BlobAnalyseResult::sumXXY,
    &BlobAnalyseResult::sumXXYY, &BlobAnalyseResult::sumXXYYY, &BlobAnalyseResult::sumXXX};

// The sums of one record of a block's table: nrSums doubles in the order of Sum.
struct TableSums {
    double* s;
    double& operator()(Sum i) const { return s[i]; }
};
// The sums of one record of the result.
struct RecordSums {
    BlobAnalyseResult* r;
    double& operator()(Sum i) const { return r->*kSumFields[i]; }
};

// One run of pixels of one label in row y, columns x0 .. x1: the same fields as the pixels one
// by one. A run is one blob's pixels, so the extreme rule applies to its two ends.
// Rec is a Geom or a BlobAnalyseResult, whose fields of the same names start alike.
template <bool Extremes, class Rec>
inline void AddRun(Rec& g, std::int32_t x0, std::int32_t x1, std::int32_t y) {
    g.area += x1 - x0 + 1;
    if constexpr (!Extremes) {
        g.left = std::min(g.left, x0);
        g.right = std::max(g.right, x1);
        g.top = std::min(g.top, y);
        g.bottom = std::max(g.bottom, y);
    } else {
        if (x1 > g.right) {
            g.right = x1;
            g.rightMostTop = g.rightMostBottom = y;
        } else if (x1 == g.right) {
            g.rightMostTop = std::min(g.rightMostTop, y);
            g.rightMostBottom = std::max(g.rightMostBottom, y);
        }
        if (x0 < g.left) {
            g.left = x0;
            g.leftMostTop = g.leftMostBottom = y;
        } else if (x0 == g.left) {
            g.leftMostTop = std::min(g.leftMostTop, y);
            g.leftMostBottom = std::max(g.leftMostBottom, y);
        }
        if (y > g.bottom) {
            g.bottom = y;
            g.bottomMostLeft = x0;
            g.bottomMostRight = x1;
        } else if (y == g.bottom) {
            g.bottomMostLeft = std::min(g.bottomMostLeft, x0);
            g.bottomMostRight = std::max(g.bottomMostRight, x1);
        }
        if (y < g.top) {
            g.top = y;
            g.topMostLeft = x0;
            g.topMostRight = x1;
        } else if (y == g.top) {
            g.topMostLeft = std::min(g.topMostLeft, x0);
            g.topMostRight = std::max(g.topMostRight, x1);
        }
    }
}

// The sums of a run from closed forms over its columns a .. b, in integers of type Wide (__int128,
// or 64 bits where no first- or second-order term can reach 2^63, see kNarrowSumsLimit): exact,
// so equal to the pixel-by-pixel sums while those stay within 2^53 (and nearer the exact value
// beyond). The third-order terms are always made in 128 bits.
// The third-order terms of a run of sums sumX and sumXX over its n columns a .. b, out of line:
// inlined, their 128-bit code would keep the scans of the other orders from inlining theirs.
template <class Sums>
[[gnu::noinline]] void AddRunThirdSums(Sums s, __int128 a, __int128 b, __int128 n, __int128 sumX, __int128 sumXX,
                                       std::int32_t y) {
    using Wide3 = __int128;
    auto cubes = [](Wide3 k) {
        const Wide3 t = k * (k + 1) / 2;
        return t * t;
    };
    // Sums of x^3 over a .. b: a may be 0, and F(-1) = 0 as well.
    const Wide3 sumXXX = cubes(b) - (a > 0 ? cubes(a - 1) : 0);
    const Wide3 y1 = y, y2 = y1 * y1, y3 = y2 * y1;
    auto toDouble = [](Wide3 v) { return static_cast<double>(v); };
    s(SXXX) += toDouble(sumXXX);
    s(SYYY) += toDouble(y3 * n);
    s(SXXY) += toDouble(sumXX * y1);
    s(SXYY) += toDouble(sumX * y2);
    s(SXYYY) += toDouble(sumX * y3);
    s(SXXYY) += toDouble(sumXX * y2);
    s(SXXYYY) += toDouble(sumXX * y3);
}

// Sums is a TableSums or a RecordSums; nrSums above kFirstSecondSums adds the third order.
template <class Wide, class Sums>
[[gnu::always_inline]] inline void AddRunSums(Sums s, int nrSums, std::int32_t x0, std::int32_t x1, std::int32_t y) {
    const Wide a = x0, b = x1, yy = y, n = b - a + 1;
    const Wide sumX = (a + b) * n / 2;
    auto squares = [](Wide k) { return k * (k + 1) * (2 * k + 1) / 6; };
    const Wide sumXX = squares(b) - squares(a - 1);
    s(SX) += static_cast<double>(sumX);
    s(SY) += static_cast<double>(yy * n);
    s(SXY) += static_cast<double>(sumX * yy);
    s(SXX) += static_cast<double>(sumXX);
    s(SYY) += static_cast<double>(yy * yy * n);
    if (nrSums > kFirstSecondSums) AddRunThirdSums(s, a, b, n, sumX, sumXX, y);
}

// Coordinates below this keep every first- and second-order term of AddRunSums below 2^62:
// b (b + 1) (2b + 1) < 2^61, sumX y < 2^39 2^20, y^2 n < 2^60.
constexpr std::int32_t kNarrowSumsLimit = std::int32_t{1} << 20;

// The private tables of one block of rows, for the labels first .. first + count - 1: labels go
// in raster order of their first pixels, so a block of rows holds a narrow range of them, and
// the blocks' tables together stay near one table in size. The range is found as the scan meets
// labels outside it, not by a pass of its own.
struct Partial {
    std::int32_t first = 1;
    std::int32_t count = 0;
    std::vector<Geom> geom;  // empty for a scan without the integer fields
    std::vector<double> sums;  // nrSums per record

    bool Covers(std::int32_t label) const { return label >= first && label - first < count; }

    // Widens the range to hold label (1 .. n), by at least its own size towards the label, so
    // the copies of all widenings add up to a few times the final size.
    void Cover(std::int32_t label, std::int32_t n, int nrSums, bool withGeom) {
        constexpr std::int64_t kFirstCount = 64;
        const std::int64_t oldFirst = first, oldCount = count;
        std::int64_t lo = 0, hi = 0;  // the new range lo .. hi - 1
        if (oldCount == 0) {
            lo = label;
            hi = label + kFirstCount;
        } else if (label < oldFirst) {
            lo = std::min<std::int64_t>(label, oldFirst - oldCount);
            hi = oldFirst + oldCount;
        } else {
            lo = oldFirst;
            hi = std::max<std::int64_t>(std::int64_t{label} + 1, oldFirst + 2 * oldCount);
        }
        lo = std::max<std::int64_t>(lo, 1);
        hi = std::min<std::int64_t>(hi, std::int64_t{n} + 1);
        const auto size = static_cast<std::size_t>(hi - lo);
        const auto shift = static_cast<std::size_t>(oldCount == 0 ? 0 : oldFirst - lo);
        if (withGeom) {
            std::vector<Geom> wider(size);
            std::copy(geom.begin(), geom.end(), wider.begin() + static_cast<std::ptrdiff_t>(shift));
            geom = std::move(wider);
        }
        const auto per = static_cast<std::size_t>(nrSums);
        std::vector<double> widerSums(size * per, 0.0);
        std::copy(sums.begin(), sums.end(), widerSums.begin() + static_cast<std::ptrdiff_t>(shift * per));
        sums = std::move(widerSums);
        first = static_cast<std::int32_t>(lo);
        count = static_cast<std::int32_t>(hi - lo);
    }
};

// Where a scan adds its runs: the records of the result themselves (they start neutral, so
// adding to them is the merge of one block's table: for a scan in one block, or for the rows of
// the calling thread where the grouping of the rows does not matter), or a block's table.
struct RecordTable {
    BlobAnalyseResult* records;  // record 0 for label 1
    BlobAnalyseResult& Record(std::int32_t label) const { return records[label - 1]; }
    RecordSums Sums(std::int32_t label) const { return {&records[label - 1]}; }
};
// The table's range and buffers are held here, not read through the Partial at every run: the
// stores into the records could change them as far as the compiler knows.
class BlockTable {
public:
    BlockTable(Partial& p, std::int32_t n, int nrSums) : p_(p), n_(n), nrSums_(nrSums) { Take(); }
    Geom& Record(std::int32_t label) const {
        if (static_cast<std::uint32_t>(label - first_) >= count_) {
            p_.Cover(label, n_, nrSums_, true);
            Take();
        }
        return geom_[label - first_];
    }
    // After Record(label).
    TableSums Sums(std::int32_t label) const {
        return {sums_ + static_cast<std::ptrdiff_t>(label - first_) * nrSums_};
    }

private:
    void Take() const {
        first_ = p_.first;
        count_ = static_cast<std::uint32_t>(p_.count);
        geom_ = p_.geom.data();
        sums_ = p_.sums.data();
    }

    Partial& p_;
    std::int32_t n_;
    int nrSums_;
    mutable std::int32_t first_ = 1;
    mutable std::uint32_t count_ = 0;
    mutable Geom* geom_ = nullptr;
    mutable double* sums_ = nullptr;
};

template <bool Extremes, class Wide, class T, class Table>
void ScanRows(const IntImage<T>& labelled, std::int32_t rowBegin, std::int32_t rowEnd, std::int32_t n, int nrSums,
              const Table& table) {
    const std::int32_t width = labelled.GetWidth();
    for (std::int32_t y = rowBegin; y < rowEnd; ++y) {
        const T* row = labelled.GetFirstPixelPtr() + static_cast<std::int64_t>(y) * width;
        object_runs_detail::HWY_NAMESPACE::ForEachValueRun(row, width, [&](std::int32_t x0, std::int32_t x1, T v) {
            const auto label = static_cast<std::int32_t>(v);
            if (label <= 0 || label > n) return;
            AddRun<Extremes>(table.Record(label), x0, x1, y);
            if (nrSums > 0) AddRunSums<Wide>(table.Sums(label), nrSums, x0, x1, y);
        });
    }
}

// ScanRows in the form the scan asks for: extreme points or not, 64- or 128-bit sums.
template <class T, class Table>
void ScanRowsAs(const BasicScan& scan, bool narrow, const IntImage<T>& labelled, std::int32_t rowBegin,
                std::int32_t rowEnd, std::int32_t n, int nrSums, const Table& table) {
    if (scan.extremes) {
        if (narrow) ScanRows<true, std::int64_t>(labelled, rowBegin, rowEnd, n, nrSums, table);
        else ScanRows<true, __int128>(labelled, rowBegin, rowEnd, n, nrSums, table);
    } else if (narrow) {
        ScanRows<false, std::int64_t>(labelled, rowBegin, rowEnd, n, nrSums, table);
    } else {
        ScanRows<false, __int128>(labelled, rowBegin, rowEnd, n, nrSums, table);
    }
}

// One side of the box: the better extreme wins with its two end points; an equal one widens them.
template <class Better>
void MergeSide(std::int32_t& side, std::int32_t& low, std::int32_t& high, std::int32_t gSide, std::int32_t gLow,
               std::int32_t gHigh, Better better) {
    if (better(gSide, side)) {
        side = gSide;
        low = gLow;
        high = gHigh;
    } else if (gSide == side) {
        low = std::min(low, gLow);
        high = std::max(high, gHigh);
    }
}

// W's fields combined with a private record by the rule of a pixel.
void MergeGeom(BlobAnalyseResult& w, const Geom& g) {
    w.area += g.area;
    const std::greater<std::int32_t> larger;
    const std::less<std::int32_t> smaller;
    MergeSide(w.right, w.rightMostTop, w.rightMostBottom, g.right, g.rightMostTop, g.rightMostBottom, larger);
    MergeSide(w.left, w.leftMostTop, w.leftMostBottom, g.left, g.leftMostTop, g.leftMostBottom, smaller);
    MergeSide(w.bottom, w.bottomMostLeft, w.bottomMostRight, g.bottom, g.bottomMostLeft, g.bottomMostRight, larger);
    MergeSide(w.top, w.topMostLeft, w.topMostRight, g.top, g.topMostLeft, g.topMostRight, smaller);
}

// The sums a scan kept (the slots of a scan without the third order hold 0, which leaves them).
void MergeSums(BlobAnalyseResult& w, const double* s, int nrSums) {
    for (int i = 0; i < nrSums; ++i) w.*kSumFields[i] += s[i];
}

// Whether every sum a scan keeps is an integer below 2^53, exact in doubles whatever the order
// of its terms (no third order, and width x height pixels of coordinates below the longer side
// keep x^2, x y and y^2 summed over the image below it): the minima and maxima do not depend on
// the order either, so then any grouping of the rows gives the same records.
bool SumsExact(std::int32_t width, std::int32_t height, int nrSums) {
    if (nrSums > kFirstSecondSums) return false;
    const double side = std::max(width, height);
    return static_cast<double>(width) * static_cast<double>(height) * side * side < 9007199254740992.0;
}

// Row blocks for `parallel`: one per thread, fewer when their private tables would take too
// much memory (the result is the same for any number of blocks).
std::int32_t BlockCount(bool parallel, std::int32_t height, std::int64_t bytesPerBlock) {
    if (!parallel) return 1;
    constexpr std::int64_t kPrivateBudget = std::int64_t{256} << 20;
    const std::int64_t byMemory = std::max<std::int64_t>(1, kPrivateBudget / std::max<std::int64_t>(bytesPerBlock, 1));
    return static_cast<std::int32_t>(std::max<std::int64_t>(
        1, std::min<std::int64_t>({omp_get_max_threads(), height, byMemory})));
}

// Runs scan(rowBegin, rowEnd, partial) over `blocks` blocks of rows, then merge(partial, i, k) for the
// records i of each block's table into record k of the labels 1 .. n. Every record takes the
// blocks' parts in block order, whichever thread merges it, so sums that round come out the
// same; the records are merged on the team when the blocks were.
// With callerDirect (for records whose fields come out the same however the rows are grouped),
// the rows are cut into a few pieces per block, and those the calling thread runs go straight
// into the records (partial nullptr): a loop the team does not take costs no tables then.
template <class Scan, class Merge>
void OverRowBlocks(std::int32_t blocks, bool callerDirect, std::int32_t height, std::int32_t n, Scan&& scan,
                   Merge&& merge) {
    constexpr std::int32_t kPiecesPerBlock = 4;
    const std::int32_t pieces = callerDirect ? std::min(height, blocks * kPiecesPerBlock) : blocks;
    std::vector<Partial> partials(static_cast<std::size_t>(pieces));
    const std::thread::id caller = std::this_thread::get_id();
    ParallelFor(blocks > 1, pieces, [&](std::int64_t b) {
        const auto rowBegin = static_cast<std::int32_t>(height * b / pieces);
        const auto rowEnd = static_cast<std::int32_t>(height * (b + 1) / pieces);
        const bool direct = callerDirect && std::this_thread::get_id() == caller;
        scan(rowBegin, rowEnd, direct ? nullptr : &partials[static_cast<std::size_t>(b)]);
    });
    // A piece of fewer labels than this would cost less than handing it over.
    constexpr std::int64_t kLabelsPerPiece = 4096;
    ParallelRanges(blocks > 1, n, kLabelsPerPiece, [&](std::int64_t begin, std::int64_t end) {
        for (const Partial& p : partials) {
            const std::int64_t base = std::int64_t{p.first} - 1;
            const std::int64_t lo = std::max(begin, base), hi = std::min(end, base + p.count);
            for (std::int64_t k = lo; k < hi; ++k)
                merge(p, static_cast<std::size_t>(k - base), static_cast<std::size_t>(k));
        }
    });
}

}  // namespace

template <class T>
void CalcBasicAt(const IntImage<T>& labelled, const BasicScan& scan, BlobAnalyseTab& W) {
    const auto n = static_cast<std::int32_t>(W.size());
    if (n == 0) return;
    const int nrSums = scan.thirdOrder ? 12 : scan.moments ? kFirstSecondSums : 0;
    const OpCode op = scan.extremes ? OpCode::BACalcBasicExtremes : OpCode::BACalcBasic;
    // The blocks' memory counted by the sums a record needs (5 or 12, not the slots the table
    // keeps): the block count, and so the order in which rounded sums add, stays as it was.
    const int neededSums = scan.thirdOrder ? 12 : scan.moments ? 5 : 0;
    const std::int64_t bytesPerBlock = static_cast<std::int64_t>(n) * (sizeof(Geom) + sizeof(double) * neededSums);
    const bool narrow = std::max(labelled.GetWidth(), labelled.GetHeight()) <= kNarrowSumsLimit;
    const std::int32_t height = labelled.GetHeight();
    const std::int32_t blocks = BlockCount(UseParallel(op, labelled.NrPixels()), height, bytesPerBlock);
    if (blocks == 1) {
        ScanRowsAs(scan, narrow, labelled, 0, height, n, nrSums, RecordTable{W.data()});
        return;
    }
    const auto per = static_cast<std::size_t>(nrSums);
    OverRowBlocks(
        blocks, SumsExact(labelled.GetWidth(), height, nrSums), height, n,
        [&](std::int32_t rowBegin, std::int32_t rowEnd, Partial* p) {
            if (p == nullptr) ScanRowsAs(scan, narrow, labelled, rowBegin, rowEnd, n, nrSums, RecordTable{W.data()});
            else ScanRowsAs(scan, narrow, labelled, rowBegin, rowEnd, n, nrSums, BlockTable{*p, n, nrSums});
        },
        [&](const Partial& p, std::size_t i, std::size_t k) {
            const Geom& g = p.geom[i];
            if (g.area == 0) return;
            MergeGeom(W[k], g);
            if (nrSums > 0) MergeSums(W[k], &p.sums[i * per], nrSums);
        });
}

void CalcBasicOfRunsAt(const ImageRuns& labelled, const BasicScan& scan, BlobAnalyseTab& W) {
    const auto n = static_cast<std::int32_t>(W.size());
    if (n == 0) return;
    const int nrSums = scan.thirdOrder ? 12 : scan.moments ? kFirstSecondSums : 0;
    std::vector<Geom> geom(static_cast<std::size_t>(n));
    std::vector<double> sums(static_cast<std::size_t>(n) * static_cast<std::size_t>(nrSums), 0.0);
    const auto rows = static_cast<std::int32_t>(labelled.rowStart.size()) - 1;
    std::int32_t widest = 0;
    for (const ObjectRun& r : labelled.runs) widest = std::max(widest, r.x1 + 1);
    const bool narrow = std::max(widest, rows) <= kNarrowSumsLimit;
    for (std::int32_t y = 0; y < rows; ++y) {
        for (std::size_t i = labelled.rowStart[static_cast<std::size_t>(y)];
             i < labelled.rowStart[static_cast<std::size_t>(y) + 1]; ++i) {
            const ObjectRun& r = labelled.runs[i];
            if (r.label <= 0 || r.label > n) continue;
            const auto k = static_cast<std::size_t>(r.label - 1);
            if (scan.extremes) AddRun<true>(geom[k], r.x0, r.x1, y);
            else AddRun<false>(geom[k], r.x0, r.x1, y);
            if (nrSums == 0) continue;
            const TableSums s{&sums[k * nrSums]};
            if (narrow) AddRunSums<std::int64_t>(s, nrSums, r.x0, r.x1, y);
            else AddRunSums<__int128>(s, nrSums, r.x0, r.x1, y);
        }
    }
    for (std::size_t k = 0; k < geom.size(); ++k) {
        if (geom[k].area == 0) continue;
        MergeGeom(W[k], geom[k]);
        if (nrSums > 0) MergeSums(W[k], &sums[k * nrSums], nrSums);
    }
}

template <class T>
void WeightedCoGAt(const IntImage<T>& labelled, const IntImage<T>& gray, BlobAnalyseTab& W) {
    const auto n = static_cast<std::int32_t>(W.size());
    if (n == 0) return;
    const std::int32_t width = labelled.GetWidth();
    const std::int32_t blocks = BlockCount(UseParallel(OpCode::BAWeightedCoG, labelled.NrPixels()), labelled.GetHeight(),
                                           static_cast<std::int64_t>(n) * 3 * sizeof(double));
    OverRowBlocks(
        blocks, false, labelled.GetHeight(), n,
        [&](std::int32_t rowBegin, std::int32_t rowEnd, Partial* partial) {
            Partial& p = *partial;
            for (std::int32_t y = rowBegin; y < rowEnd; ++y) {
                const std::int64_t offset = static_cast<std::int64_t>(y) * width;
                const T* lrow = labelled.GetFirstPixelPtr() + offset;
                const T* grow = gray.GetFirstPixelPtr() + offset;
                for (std::int32_t x = 0; x < width; ++x) {
                    const auto label = static_cast<std::int32_t>(lrow[x]);
                    if (label <= 0 || label > n) continue;
                    if (!p.Covers(label)) p.Cover(label, n, 3, false);
                    const double g = static_cast<double>(grow[x]);
                    double* s = &p.sums[static_cast<std::size_t>(label - p.first) * 3];
                    s[0] += g;
                    s[1] += x * g;
                    s[2] += y * g;
                }
            }
        },
        [&](const Partial& p, std::size_t i, std::size_t k) {
            const double* s = &p.sums[i * 3];
            BlobAnalyseResult& w = W[k];
            w.sumPixels += s[0];
            w.sumWX += s[1];
            w.sumWY += s[2];
        });
}

}  // namespace QZ_Korvcore_V3::blob_passes::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3::blob_passes {

template <class T>
void CalcBasic(const IntImage<T>& labelled, const BasicScan& scan, BlobAnalyseTab& W) {
    KORV_DISPATCH(CalcBasicAt<T>)(labelled, scan, W);
}

void CalcBasicOfRuns(const ImageRuns& labelled, const BasicScan& scan, BlobAnalyseTab& W) {
    KORV_DISPATCH(CalcBasicOfRunsAt)(labelled, scan, W);
}

template <class T>
void WeightedCoG(const IntImage<T>& labelled, const IntImage<T>& gray, BlobAnalyseTab& W) {
    KORV_DISPATCH(WeightedCoGAt<T>)(labelled, gray, W);
}

#define KORV_INSTANTIATE(T)                                                            \
    template void CalcBasic(const IntImage<T>&, const BasicScan&, BlobAnalyseTab&); \
    template void WeightedCoG(const IntImage<T>&, const IntImage<T>&, BlobAnalyseTab&);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3::blob_passes

#endif
