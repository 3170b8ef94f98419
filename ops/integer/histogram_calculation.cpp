#include "ops/integer/histogram_calculation.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/integer/histogram_calculation.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>
#include "ops/ordinal/min_max_pixel.h"
#include "ops/ordinal/pixel_loops.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include <omp.h>

#include "base/error.h"
#include "core/pixel_type_lists.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"
#include "simd/lanes-inl.h"

// The pairs of bytes a pair table counts (see CountBytes).
#ifndef KORV_OPS_INTEGER_HISTOGRAM_PAIRS_
#define KORV_OPS_INTEGER_HISTOGRAM_PAIRS_
namespace QZ_Korvcore_V3::histogram_detail {
inline constexpr std::int64_t kHistogramPairs = 65536;
}  // namespace QZ_Korvcore_V3::histogram_detail
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::histogram_detail::HWY_NAMESPACE {

// out[v] += parts[k][v] for v in [begin, end), part by part in order.
[[KORV_LINE_ALIGNED_LOOPS]]
void AddParts(std::uint32_t* out, const std::uint32_t* const* parts, std::size_t count, std::int64_t begin,
              std::int64_t end) {
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint32_t* from = parts[k];
#pragma omp simd
        for (std::int64_t v = begin; v < end; ++v) out[v] += from[v];
    }
}

// Adds a table's pair counts to its byte counts: the counter of the pair (x, y) at 256 y + x
// counts one x and one y, whichever came first.
[[KORV_LINE_ALIGNED_LOOPS]]
void FoldBytePairs(std::uint32_t* table) {
    const std::uint32_t* a = table;
    const std::uint32_t* b = table + kHistogramPairs;
    std::uint32_t* bytes = table + 2 * kHistogramPairs;
    std::uint32_t low[256] = {};
    for (std::int64_t y = 0; y < 256; ++y) {
        const std::uint32_t* ra = a + 256 * y;
        const std::uint32_t* rb = b + 256 * y;
        std::uint32_t high = 0;
#pragma omp simd reduction(+ : high)
        for (std::int64_t x = 0; x < 256; ++x) {
            const std::uint32_t c = ra[x] + rb[x];
            low[x] += c;
            high += c;
        }
        bytes[y] += high;
    }
    for (std::int64_t x = 0; x < 256; ++x) bytes[x] += low[x];
}

}  // namespace QZ_Korvcore_V3::histogram_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

namespace {
constexpr const char* kName = "CalcHistogram";
// The widest value range a histogram is made for (1 GiB of bins).
constexpr std::int64_t kMaxBins = std::int64_t{1} << 27;
// Threads count into private bins only up to this range; wider ranges are counted on one
// thread, which gives the same counts without a copy of the range per thread.
constexpr std::int64_t kMaxPrivateBins = std::int64_t{1} << 20;
constexpr const char* kNoMemory = "malloc failed, not enough memory available";

// Sub-histograms: neighbouring pixels of equal value go to different counters, so one counter's
// increment does not wait for the previous one. Four for bytes, two for tables that stay in the
// nearer caches, one for the widest ones.
int SubTablesFor(std::size_t pixelSize, std::int64_t tableSize) {
    if (pixelSize == 1) return 4;
    return tableSize <= (std::int64_t{1} << 17) ? 2 : 1;
}

// counts[kSub][tableSize] += the count of index(i) for i in [begin, end).
template <int kSub, class Index>
void CountIndices(std::int64_t begin, std::int64_t end, std::int64_t tableSize, std::uint32_t* counts, Index index) {
    static_assert(kSub == 1 || kSub == 2 || kSub == 4);
    std::uint32_t* c0 = counts;
    std::uint32_t* c1 = counts + (1 % kSub) * tableSize;
    std::uint32_t* c2 = counts + (2 % kSub) * tableSize;
    std::uint32_t* c3 = counts + (3 % kSub) * tableSize;
    std::int64_t i = begin;
    for (; i + 4 <= end; i += 4) {
        ++c0[index(i)];
        ++c1[index(i + 1)];
        ++c2[index(i + 2)];
        ++c3[index(i + 3)];
    }
    for (; i < end; ++i) ++c0[index(i)];
}

template <class Index>
void CountInto(int subTables, std::int64_t begin, std::int64_t end, std::int64_t tableSize, std::uint32_t* counts,
               const Index& index) {
    switch (subTables) {
        case 4: return CountIndices<4>(begin, end, tableSize, counts, index);
        case 2: return CountIndices<2>(begin, end, tableSize, counts, index);
        default: return CountIndices<1>(begin, end, tableSize, counts, index);
    }
}

// Tables of counters, one per thread that may count at once: a piece of the image takes a free
// one, counts into it and frees it, so the pieces can be shared out as the threads come and
// still no more tables are zeroed and added up than there are threads. A table is zeroed by
// the first piece that takes it.
class CounterTables {
public:
    CounterTables(std::int64_t tables, std::int64_t size)
        : size_(size), stride_(Padded(size)), count_(tables),
          counters_(static_cast<std::uint32_t*>(::operator new(static_cast<std::size_t>(tables * stride_) * 4,
                                                               std::align_val_t{kLine}))),
          state_(new std::atomic<int>[static_cast<std::size_t>(tables)]) {
        for (std::int64_t t = 0; t < tables; ++t) state_[t].store(kUnused, std::memory_order_relaxed);
    }

    // A free table; waits for one only when more pieces run at once than there are tables.
    std::int64_t Take() {
        for (;;) {
            for (std::int64_t t = 0; t < count_; ++t) {
                int seen = state_[t].load(std::memory_order_relaxed);
                if (seen == kTaken || !state_[t].compare_exchange_strong(seen, kTaken, std::memory_order_acquire))
                    continue;
                if (seen == kUnused) std::fill_n(Table(t), size_, 0u);
                return t;
            }
        }
    }
    void Give(std::int64_t t) { state_[t].store(kFree, std::memory_order_release); }

    std::uint32_t* Table(std::int64_t t) { return counters_.get() + t * stride_; }
    bool Used(std::int64_t t) const { return state_[t].load(std::memory_order_acquire) != kUnused; }
    std::int64_t Count() const { return count_; }

private:
    static constexpr int kUnused = 0, kFree = 1, kTaken = 2;
    // Tables start on their own cache lines, with a line between them that the hardware's
    // neighbouring-line fetch may take: two threads never write the same line.
    static constexpr std::size_t kLine = 128;
    static std::int64_t Padded(std::int64_t size) {
        constexpr std::int64_t kPer = kLine / 4;
        return (size + kPer - 1) / kPer * kPer + kPer;
    }
    struct Release {
        void operator()(std::uint32_t* p) const { ::operator delete(p, std::align_val_t{kLine}); }
    };
    std::int64_t size_, stride_, count_;
    std::unique_ptr<std::uint32_t[], Release> counters_;  // not zeroed: a table is zeroed when first taken
    std::unique_ptr<std::atomic<int>[]> state_;
};

// How many tables the n pixels are counted into: one on one thread; in the parallel form no
// more than the image pays for, at `costPixels` pixels per table.
std::int64_t TablesFor(std::int64_t n, std::int64_t costPixels, bool parallel, std::int64_t threads) {
    return parallel ? std::clamp<std::int64_t>(n / costPixels, 1, threads) : 1;
}

// total[v] += every part's v, for v in [0, size): by value range, part by part in a fixed order.
void AddParts(const std::vector<const std::uint32_t*>& parts, bool parallel, std::vector<std::uint32_t>& total) {
    auto merge = [&parts, &total](std::int64_t begin, std::int64_t end) {
        KORV_DISPATCH_IN(histogram_detail::, AddParts)(total.data(), parts.data(), parts.size(), begin, end);
    };
    const auto size = static_cast<std::int64_t>(total.size());
    const auto cells = static_cast<std::int64_t>(parts.size()) * size;
    ParallelRanges(parallel && cells >= (std::int64_t{1} << 16), size, merge);
}

// The count of every table index over the n pixels: index(i) lies in [0, tableSize). In the
// parallel form the threads count into integer sub-histograms of their own, which are then
// added up by value range, table by table in a fixed order. A table costs about as much as
// counting twice its size in pixels, so no more tables are used than the image pays for; when
// that is fewer than the threads, each table counts one fixed share of the image. Tables wider
// than kMaxPrivateBins are counted in place on one thread. May throw std::bad_alloc.
template <class Index>
std::vector<std::uint32_t> CountTable(std::int64_t n, std::int64_t tableSize, std::size_t pixelSize, bool parallel,
                                      const Index& index) {
    std::vector<std::uint32_t> total(static_cast<std::size_t>(tableSize), 0);
    if (tableSize > kMaxPrivateBins) {
        CountIndices<1>(0, n, tableSize, total.data(), index);
        return total;
    }
    const int subTables = SubTablesFor(pixelSize, tableSize);
    const std::int64_t stride = subTables * tableSize;
    const std::int64_t threads = std::max(omp_get_max_threads(), 1);
    const std::int64_t wanted = TablesFor(n, 2 * stride, parallel, threads);
    CounterTables tables(wanted, stride);
    if (wanted == threads && wanted > 1) {
        ParallelRanges(true, n, [&](std::int64_t begin, std::int64_t end) {
            const std::int64_t t = tables.Take();
            CountInto(subTables, begin, end, tableSize, tables.Table(t), index);
            tables.Give(t);
        });
    } else {
        auto countShare = [&](std::int64_t t) {
            CountInto(subTables, n * t / wanted, n * (t + 1) / wanted, tableSize, tables.Table(tables.Take()), index);
        };
        if (wanted == 1) countShare(0);
        else ParallelFor(true, wanted, countShare);
    }
    std::vector<const std::uint32_t*> parts;
    for (std::int64_t t = 0; t < tables.Count(); ++t)
        for (std::int64_t k = 0; tables.Used(t) && k < subTables; ++k) parts.push_back(tables.Table(t) + k * tableSize);
    AddParts(parts, wanted > 1, total);
    return total;
}

// Bytes two at a time: each pair of neighbouring pixels is one increment of a counter of the
// 65536 pairs, which halves the increments (the loop's cost: a load and a store per increment);
// the pair counts are then folded into the counts of the 256 byte values. Pairs go to two tables
// in turn, so that equal pairs in a row do not wait for each other's stores. The zeroing and
// the fold of a pair table cost less than counting 2^16 pixels one by one: a table pays for
// itself from that many pixels on. In the parallel form a table takes four times as many, so
// that a thread's share outweighs its table and the waking of the team.
constexpr std::int64_t kPairs = histogram_detail::kHistogramPairs;
constexpr std::int64_t kPairTableCells = 2 * kPairs + 256;  // two pair tables, then the byte counts
constexpr std::int64_t kPairTablePixels = kPairs;
constexpr std::int64_t kParallelPairTablePixels = 4 * kPairTablePixels;

// The pixels [begin, end) into a pair table; an odd pixel at the end into its byte counts.
void CountBytePairs(const unsigned char* p, std::int64_t begin, std::int64_t end, std::uint32_t* table) {
    std::uint32_t* a = table;
    std::uint32_t* b = table + kPairs;
    std::int64_t i = begin;
    for (; i + 8 <= end; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, sizeof w);
        ++a[w & 0xFFFF];
        ++b[(w >> 16) & 0xFFFF];
        ++a[(w >> 32) & 0xFFFF];
        ++b[w >> 48];
    }
    for (; i + 2 <= end; i += 2) ++a[p[i] | (p[i + 1] << 8)];
    if (i < end) ++table[2 * kPairs + p[i]];
}

// The counts of the 256 values of an 8-bit image, by the unsigned byte of the value.
// May throw std::bad_alloc.
std::vector<std::uint32_t> CountBytes(const unsigned char* p, std::int64_t n, bool parallel) {
    const std::int64_t threads = std::max(omp_get_max_threads(), 1);
    if (n < kPairTablePixels)
        return CountTable(n, 256, 1, parallel, [p](std::int64_t i) { return static_cast<std::uint32_t>(p[i]); });
    // One fixed share per table, counted and folded by one thread: a table of pairs is too large
    // to move between the threads' caches piece by piece.
    const std::int64_t count = TablesFor(n, kParallelPairTablePixels, parallel, threads);
    CounterTables tables(count, kPairTableCells);
    auto share = [&](std::int64_t t) {
        std::uint32_t* table = tables.Table(tables.Take());
        CountBytePairs(p, n * t / count, n * (t + 1) / count, table);
        KORV_DISPATCH_IN(histogram_detail::, FoldBytePairs)(table);
    };
    if (count == 1) share(0);
    else ParallelFor(true, count, share);
    std::vector<const std::uint32_t*> parts;
    for (std::int64_t t = 0; t < count; ++t) parts.push_back(tables.Table(t) + 2 * kPairs);
    std::vector<std::uint32_t> total(256, 0);
    AddParts(parts, false, total);
    return total;
}

// The counts of the pixels over [first, first + size): the index of v is v - first. With a mask
// the counts of the selected pixels (mask pixel 1) start at `selected`; below a wide range they
// follow the counts of the others, so the two are counted without a branch.
struct RangeCounts {
    std::vector<std::uint32_t> counts;
    std::int64_t selected = 0;
};

template <class T>
RangeCounts CountRange(const IntImage<T>& image, const T* mask, std::int64_t first, std::int64_t size, OpCode op) {
    const std::int64_t n = image.NrPixels();
    const T* pixels = image.GetFirstPixelPtr();
    const bool parallel = UseParallel(op, n);
    if constexpr (sizeof(T) == 1) {
        if (mask == nullptr && first == std::numeric_limits<T>::min()) {
            // The counts by unsigned byte u, in the order of the values T(u).
            const std::vector<std::uint32_t> bytes =
                CountBytes(reinterpret_cast<const unsigned char*>(pixels), n, parallel);
            std::vector<std::uint32_t> counts(256);
            for (std::int64_t u = 0; u < 256; ++u)
                counts[static_cast<std::size_t>(static_cast<T>(u) - first)] = bytes[static_cast<std::size_t>(u)];
            return {std::move(counts), 0};
        }
    }
    if (mask == nullptr) {
        return {CountTable(n, size, sizeof(T), parallel,
                           [pixels, first](std::int64_t i) {
                               return static_cast<std::uint32_t>(static_cast<std::int64_t>(pixels[i]) - first);
                           }),
                0};
    }
    if (2 * size > kMaxPrivateBins) {
        // Too wide for a second half: the selected pixels alone, in place on one thread.
        RangeCounts wide{std::vector<std::uint32_t>(static_cast<std::size_t>(size), 0), 0};
        std::uint32_t* into = wide.counts.data();
        for (std::int64_t i = 0; i < n; ++i) into[pixels[i] - first] += mask[i] == T{1} ? 1u : 0u;
        return wide;
    }
    const auto selected = static_cast<std::uint32_t>(size);
    return {CountTable(n, 2 * size, sizeof(T), parallel,
                       [pixels, mask, first, selected](std::int64_t i) {
                           return static_cast<std::uint32_t>(static_cast<std::int64_t>(pixels[i]) - first) +
                                  (mask[i] == T{1} ? selected : 0u);
                       }),
            size};
}

// The frequency histogram for the image's value range, counting the pixels the mask selects;
// false when it could not be made (the error is raised or deferred). Bytes, and 16-bit images
// with many pixels for each value of the type, count over the whole type and take the extremes
// from the counts; the others over the image's minimum to maximum, which keeps the tables as
// small as the image's values allow. The masked form decides its passes under its own code.
template <class T>
bool CountedHistogram(const IntImage<T>& image, const T* mask, Histogram& out) {
    const OpCode op = mask == nullptr ? OpCode::CalcHistogram : OpCode::CalcHistogramROI;
    std::int64_t first = std::numeric_limits<T>::min(), last = std::numeric_limits<T>::max();
    const bool wholeType = sizeof(T) == 1 || (sizeof(T) == 2 && image.NrPixels() >= 16 * (last - first + 1));
    // One verdict, shared or alone, for the operation as a whole: the extremes (where they are
    // needed) and the counts read the same pixels.
    const auto passes = ordinal_detail::JointPixelPasses<struct HistogramPasses>(op, image);
    if (!wholeType) {
        T min{}, max{};
        MinMaxPixel(image, min, max);
        first = min;
        last = max;
    }
    if (last - first + 1 > kMaxBins) {
        RaiseOrDefer(kName, "value range too wide for a histogram");
        return false;
    }
    try {
        const RangeCounts range = CountRange(image, mask, first, last - first + 1, op);
        const std::vector<std::uint32_t>& counts = range.counts;
        const std::int64_t selected = range.selected;
        std::int64_t low = 0, high = last - first;
        if (wholeType) {
            // The image's extremes: the first and last value that occurs, selected or not.
            auto occurs = [&](std::int64_t v) {
                return counts[static_cast<std::size_t>(v)] +
                       (mask == nullptr ? 0u : counts[static_cast<std::size_t>(v + selected)]);
            };
            while (low < high && occurs(low) == 0) ++low;
            while (high > low && occurs(high) == 0) --high;
        }
        out = Histogram(static_cast<std::int32_t>(first + low), static_cast<std::int32_t>(first + high),
                        HistogramFrequency);
        for (std::int64_t v = low; v <= high; ++v)
            out.bins[static_cast<std::size_t>(v - low)] = counts[static_cast<std::size_t>(v + selected)];
    } catch (const std::bad_alloc&) {
        RaiseOrDefer(kName, kNoMemory);
        return false;
    }
    return true;
}

void ConvertTo(Histogram& h, HistogramType type) {
    switch (type) {
        case HistogramPartialSum: h.ToPartialSum(); break;
        case HistogramOpticalDensity: h.ToOpticalDensity(); break;
        case HistogramIOD: h.ToIOD(); break;
        case HistogramFrequency: break;
    }
}
}  // namespace

template <class T>
Histogram CalcHistogram(const IntImage<T>& image, HistogramType type) {
    Histogram result(0, 0, HistogramFrequency);
    if (!image.IsInitialised()) {
        RaiseOrDefer(kName, "image is not initialised");
        return result;
    }
    if (!CountedHistogram(image, static_cast<const T*>(nullptr), result)) return result;
    ConvertTo(result, type);
    return result;
}

template <class T>
Histogram CalcHistogram(const IntImage<T>& image, const IntImage<T>& mask, HistogramType type) {
    Histogram counted(0, 0, HistogramFrequency);
    if (!image.IsInitialised()) {
        RaiseOrDefer(kName, "image is not initialised");
        return counted;
    }
    if (!mask.IsInitialised()) {
        RaiseOrDefer(kName, "mask is not initialised");
        return counted;
    }
    if (!image.SameHeightWidth(mask)) {
        RaiseOrDefer(kName, "height and/or width of image and mask are different");
        return counted;
    }
    if (!CountedHistogram(image, mask.GetFirstPixelPtr(), counted)) return counted;

    // Trim to the values that occur; nothing selected leaves the one empty bin at the maximum.
    const auto& bins = counted.bins;
    std::size_t first = 0, last = bins.size() - 1;
    while (first < last && bins[first] == 0.0) ++first;
    while (last > first && bins[last] == 0.0) --last;
    Histogram result(counted.min + static_cast<std::int32_t>(first), counted.min + static_cast<std::int32_t>(last),
                     HistogramFrequency);
    std::copy(bins.begin() + static_cast<std::ptrdiff_t>(first), bins.begin() + static_cast<std::ptrdiff_t>(last) + 1,
              result.bins.begin());
    ConvertTo(result, type);
    return result;
}

template <class T>
void CalcHistogram0(const IntImage<T>& image, int hisSize, int* counts) {
    if (!image.IsInitialised()) return RaiseOrDefer("CalcHistogram0", "image is not initialised");
    if (hisSize < 1) return;
    const std::int64_t n = image.NrPixels();
    const T* pixels = image.GetFirstPixelPtr();
    if (hisSize > kMaxPrivateBins) {
        // No table beside one this wide: counted in place, on one thread.
        std::fill_n(counts, static_cast<std::size_t>(hisSize), 0);
        for (std::int64_t i = 0; i < n; ++i) {
            const std::int64_t v = pixels[i];
            if (v >= 0 && v < hisSize) ++counts[v];
        }
        return;
    }
    // Values outside 0 .. hisSize - 1 go to one extra counter that is dropped: no branch.
    const std::int64_t size = hisSize;
    const std::vector<std::uint32_t> all =
        CountTable(n, size + 1, sizeof(T), UseParallel(OpCode::CalcHistogram0, n), [pixels, size](std::int64_t i) {
            const std::int64_t v = pixels[i];
            return static_cast<std::uint32_t>((v >= 0 && v < size) ? v : size);
        });
    for (std::int64_t v = 0; v < size; ++v) counts[v] = static_cast<int>(all[static_cast<std::size_t>(v)]);
}

#define KORV_INSTANTIATE(T)                                                                   \
    template Histogram CalcHistogram(const IntImage<T>&, HistogramType);                      \
    template Histogram CalcHistogram(const IntImage<T>&, const IntImage<T>&, HistogramType); \
    template void CalcHistogram0(const IntImage<T>&, int, int*);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
#endif
