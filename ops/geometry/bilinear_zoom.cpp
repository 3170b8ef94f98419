// The bilinear zoom of the ordinal images.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/geometry/bilinear_zoom.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/image_classes.h"
#include "core/pixel_type_lists.h"
#include "ops/geometry/bilinear.h"
#include "ops/geometry/bilinear_sample.h"
#include "ops/geometry/window_bytes-inl.h"
#include "ops/geometry/window_gather-inl.h"
#include "ops/geometry/zoom.h"
#include "ops/geometry/zoom_bands.h"
#include "ops/geometry/zoom_whole_rows-inl.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"
#include "simd/lane_ops-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {
namespace {
using bilinear_detail::Cross;
using bilinear_detail::Interpolate;
using bilinear_detail::Linear;

// Where destination index i samples: the floor of i / factor and the fraction above it.
struct Step {
    std::int32_t index;
    double fraction;
};
Step StepOf(std::int64_t i, double factor) {
    const double s = static_cast<double>(i) / factor;
    const double f = std::floor(s);
    return {static_cast<std::int32_t>(f), s - f};
}

// Per destination value of a row: the offset of its left source value and its fraction.
struct ColumnTable {
    std::vector<std::int32_t> offset;
    std::vector<double> fraction;
    std::int32_t inner = 0;  // values before this one have a right-hand neighbour
    bool whole = false;      // every fraction of those values is 0
};

ColumnTable ColumnsOf(const ZoomRows& g) {
    const std::int64_t bands = g.bands;
    const auto n = static_cast<std::size_t>(g.newWidth * bands);
    ColumnTable t{std::vector<std::int32_t>(n), std::vector<double>(n), 0};
    std::int32_t innerPixels = 0;
    for (std::int32_t j = 0; j < g.newWidth; ++j) {
        const Step s = StepOf(j, g.factorX);
        // The columns ascend, so those that interpolate come first.
        if (s.index <= g.srcWidth - 2) innerPixels = j + 1;
        for (std::int64_t b = 0; b < bands; ++b) {
            const auto e = static_cast<std::size_t>(j * bands + b);
            t.offset[e] = static_cast<std::int32_t>(s.index * bands + b);
            t.fraction[e] = s.fraction;
        }
    }
    t.inner = static_cast<std::int32_t>(innerPixels * bands);
    t.whole = std::all_of(t.fraction.begin(), t.fraction.begin() + t.inner, [](double f) { return f == 0.0; });
    return t;
}

// The source value each destination value of a row starts from: the left one of those that
// interpolate, the last column's for the others.
std::vector<std::int32_t> LeftOffsets(const ColumnTable& t, std::int32_t bands, std::int32_t lastPixel) {
    std::vector<std::int32_t> left(t.offset);
    for (std::size_t e = static_cast<std::size_t>(t.inner); e < left.size(); ++e)
        left[e] = lastPixel + static_cast<std::int32_t>(e - static_cast<std::size_t>(t.inner)) % bands;
    return left;
}

// With every fraction 0 the interpolation's terms other than the first value are products with
// 0, so an integer result is that value itself: rows whose own fraction is 0 (or that lie on or
// past the last source row) are then plain gathers of the left values.
template <class T>
constexpr bool kWholeIsNearest = std::is_integral_v<T>;

// That gather, empty where it does not apply.
template <class T>
WindowGather<T> WholeRowGather(const ColumnTable& t, std::int32_t bands, std::int32_t lastPixel) {
    if (!kWholeIsNearest<T> || !t.whole) return {};
    return WindowGather<T>(LeftOffsets(t, bands, lastPixel));
}

// The gather of the left and right source values of the interpolating destination values.
template <class T>
WindowGather<T> InnerGatherOf(const ColumnTable& t, std::int32_t bands) {
    const auto inner = t.offset.begin() + t.inner;
    std::vector<std::int32_t> right(t.offset.begin(), inner);
    for (std::int32_t& o : right) o += bands;
    return WindowGather<T>(std::vector<std::int32_t>(t.offset.begin(), inner), std::move(right));
}

// The left and right values the interpolating destination values take from a source row, in
// destination order, so the interpolation reads them in vector lanes without gathering. Two rows
// are kept: the rows of an enlargement gather each source row once.
template <class T>
class GatheredRows {
public:
    GatheredRows(const T* from, std::int64_t stride, const WindowGather<T>& gather)
        : from_(from), stride_(stride), gather_(gather) {
        for (Slot& s : slots_) s.left.resize(static_cast<std::size_t>(gather.Size())), s.right.resize(s.left.size());
    }
    // Source row r, gathered now unless it is held; the row `keep` stays held.
    const std::pair<const T*, const T*> Row(std::int64_t r, std::int64_t keep) {
        Slot* slot = slots_[0].row == r ? &slots_[0] : slots_[1].row == r ? &slots_[1] : nullptr;
        if (slot == nullptr) {
            slot = slots_[0].row == keep ? &slots_[1] : &slots_[0];
            gather_.Gather(from_ + r * stride_, slot->left.data(), slot->right.data());
            slot->row = r;
        }
        return {slot->left.data(), slot->right.data()};
    }

private:
    struct Slot {
        std::int64_t row = -1;
        std::vector<T> left, right;
    };
    const T* from_;
    std::int64_t stride_;
    const WindowGather<T>& gather_;
    Slot slots_[2];
};

// One destination row from source rows r and r + 1 (row r alone when the sample lies on or past
// the last source row, `lastRow` then true). The values past `inner` take the last column.
// `wholeRows`, for the reals with every column fraction 0, blends the rows whose fraction is 0.
template <class T>
void ZoomRow(GatheredRows<T>& gathered, const zoom_detail::HWY_NAMESPACE::WholeRows<T>* wholeRows, const T* __restrict row,
             std::int64_t r, std::int64_t stride, bool lastRow, double fy, const ColumnTable& t, std::int32_t bands,
             std::int32_t lastPixel, T* __restrict out, std::int32_t n) {
    const double* __restrict fraction = t.fraction.data();
    const std::int32_t inner = t.inner;
    const T* __restrict below = row + stride;
    auto lastColumn = [&] {
        for (std::int32_t e = inner; e < n; ++e) {
            const std::int32_t ix = lastPixel + (e - inner) % bands;
            out[e] = Linear(row[ix], below[ix], fy);
        }
    };
    if constexpr (std::is_floating_point_v<T>) {
        if (!lastRow && wholeRows != nullptr && fy == 0.0) {
            wholeRows->Blend(row, below, out);
            return lastColumn();
        }
    }
    const auto [left0, right0] = gathered.Row(r, r + 1);
    const T* __restrict l0 = left0;
    const T* __restrict r0 = right0;
    if (lastRow) {
#pragma omp simd
        for (std::int32_t e = 0; e < inner; ++e) out[e] = Linear(l0[e], r0[e], fraction[e]);
        for (std::int32_t e = inner; e < n; ++e) out[e] = row[lastPixel + (e - inner) % bands];
        return;
    }
    const auto [left1, right1] = gathered.Row(r + 1, r);
    const T* __restrict l1 = left1;
    const T* __restrict r1 = right1;
#pragma omp simd
    for (std::int32_t e = 0; e < inner; ++e)
        out[e] = Interpolate<Cross::RightFirst>(l0[e], r0[e], l1[e], r1[e], fraction[e], fy);
    lastColumn();
}

// Two destination rows that sample the same source rows r and r + 1 (an enlargement's), neither
// on or past the last source row nor blended whole: one pass reads the gathered values once for
// both, and the terms their interpolations share are formed once.
template <class T>
void ZoomRowPair(GatheredRows<T>& gathered, const T* __restrict row, std::int64_t r, std::int64_t stride, double fy0,
                 double fy1, const ColumnTable& t, std::int32_t bands, std::int32_t lastPixel, T* __restrict out0,
                 T* __restrict out1, std::int32_t n) {
    const double* __restrict fraction = t.fraction.data();
    const std::int32_t inner = t.inner;
    const T* __restrict below = row + stride;
    const auto [left0, right0] = gathered.Row(r, r + 1);
    const auto [left1, right1] = gathered.Row(r + 1, r);
    const T* __restrict l0 = left0;
    const T* __restrict r0 = right0;
    const T* __restrict l1 = left1;
    const T* __restrict r1 = right1;
#pragma omp simd
    for (std::int32_t e = 0; e < inner; ++e) {
        out0[e] = Interpolate<Cross::RightFirst>(l0[e], r0[e], l1[e], r1[e], fraction[e], fy0);
        out1[e] = Interpolate<Cross::RightFirst>(l0[e], r0[e], l1[e], r1[e], fraction[e], fy1);
    }
    for (std::int32_t e = inner; e < n; ++e) {
        const std::int32_t ix = lastPixel + (e - inner) % bands;
        out0[e] = Linear(row[ix], below[ix], fy0);
        out1[e] = Linear(row[ix], below[ix], fy1);
    }
}

// The 8- and 16-bit types when every fraction used is a whole multiple of 2^-bits (as with the
// power-of-two factors such as 2, 4 and 0.5): every double operation of the interpolation is
// then exact (differences of at most 18 bits times weights of at most 2 x bits), so its
// truncation is that of the exact bilinear value, which 32-bit integers give with D = 2^bits:
//   trunc(((a·(D - kx) + r·kx)·(D - ky) + (d·(D - kx) + g·kx)·ky) / D²),
// below 2^30 in magnitude. The horizontal sums of a source row serve every destination row
// that samples it; the last column and row take weight 0.
template <class T>
constexpr int kFixedBits = sizeof(T) == 1 ? 11 : 7;

// f x 2^bits as a whole number in `k`, when it is one.
bool FixedWeight(double f, int bits, std::int32_t& k) {
    const double scaled = std::ldexp(f, bits);
    if (!(scaled == std::floor(scaled))) return false;
    k = static_cast<std::int32_t>(scaled);
    return true;
}

// Per destination value: the offsets of its left and right source values and its weight kx.
// With wide registers, each block of 16 values whose sources lie in one 64-byte window also
// keeps the window's start and length, where each value's two sources sit in it (as 16-bit
// lanes: the high byte of a 16-bit lane for the 8-bit types) and the weight pairs
// (D - kx, kx), so a permute and a multiply-add give the block's 16 sums.
struct FixedColumns {
    std::vector<std::int32_t> left, right, weight;
    static constexpr std::int64_t kBlock = 16;
    std::vector<std::int32_t> windowStart, windowLength;  // length 0: the block is summed value by value
    std::vector<std::uint8_t> lanes;                     // 64 bytes per block
    std::vector<std::int16_t> pairs;                     // 32 per block
};

// The window tables of `c` for values of `size` bytes and D = 2^bits.
void FixedWindowsOf(FixedColumns& c, std::size_t size, int bits) {
    const std::int64_t n = static_cast<std::int64_t>(c.left.size()), blocks = n / FixedColumns::kBlock;
    const std::int64_t capacity = 64 / static_cast<std::int64_t>(size);
    c.windowStart.assign(static_cast<std::size_t>(blocks), 0);
    c.windowLength.assign(static_cast<std::size_t>(blocks), 0);
    c.lanes.assign(static_cast<std::size_t>(blocks * 64), 0);
    c.pairs.assign(static_cast<std::size_t>(blocks * 32), 0);
    for (std::int64_t b = 0; b < blocks; ++b) {
        const auto first = static_cast<std::size_t>(b * FixedColumns::kBlock);
        const auto last = first + FixedColumns::kBlock;
        const std::int32_t start = *std::min_element(c.left.begin() + first, c.left.begin() + last);
        const std::int32_t end = *std::max_element(c.right.begin() + first, c.right.begin() + last);
        if (end - start >= capacity) continue;
        c.windowStart[b] = start;
        c.windowLength[b] = end - start + 1;
        for (std::size_t v = 0; v < FixedColumns::kBlock; ++v) {
            const std::size_t e = first + v;
            const std::int32_t from[2] = {c.left[e] - start, c.right[e] - start};
            for (std::size_t half = 0; half < 2; ++half) {
                const std::size_t lane = 2 * v + half;  // 16-bit lane
                if (size == 1) c.lanes[b * 64 + 2 * lane + 1] = static_cast<std::uint8_t>(from[half]);
                else c.lanes[b * 64 + 2 * lane] = static_cast<std::uint8_t>(from[half]);
            }
            c.pairs[b * 32 + 2 * v] = static_cast<std::int16_t>((std::int32_t{1} << bits) - c.weight[e]);
            c.pairs[b * 32 + 2 * v + 1] = static_cast<std::int16_t>(c.weight[e]);
        }
    }
}

// The fixed-point form of the columns, or false when a fraction has more bits.
bool FixedColumnsOf(const ColumnTable& t, std::int32_t bands, std::int32_t lastPixel, int bits, FixedColumns& c) {
    const std::size_t n = t.offset.size();
    c.left.resize(n), c.right.resize(n), c.weight.resize(n);
    for (std::size_t e = 0; e < n; ++e) {
        const auto inner = static_cast<std::int32_t>(e) < t.inner;
        if (inner && !FixedWeight(t.fraction[e], bits, c.weight[e])) return false;
        c.left[e] = inner ? t.offset[e] : lastPixel + static_cast<std::int32_t>(e - t.inner) % bands;
        c.right[e] = inner ? t.offset[e] + bands : c.left[e];
        if (!inner) c.weight[e] = 0;
    }
    return true;
}

// The row weights ky, or false when a fraction has more bits; rows on or past the last source
// row take 0.
bool FixedRowsOf(const ZoomRows& g, int bits, std::vector<std::int32_t>& weights) {
    weights.resize(static_cast<std::size_t>(g.newHeight));
    for (std::int32_t i = 0; i < g.newHeight; ++i) {
        const Step r = StepOf(i, g.factorY);
        std::int32_t& k = weights[static_cast<std::size_t>(i)];
        k = 0;
        if (r.index < g.srcHeight - 1 && !FixedWeight(r.fraction, bits, k)) return false;
    }
    return true;
}

// The horizontal sums a·(D - kx) + r·kx of source rows, two rows held as in GatheredRows.
template <class T>
class FixedSums {
public:
    FixedSums(const T* from, std::int64_t stride, const FixedColumns& c) : from_(from), stride_(stride), c_(c) {
        for (Slot& s : slots_) s.sums.resize(c.left.size());
        readable_ = c.right.empty() ? 0 : *std::max_element(c.right.begin(), c.right.end()) + 1;
    }
    const std::int32_t* Row(std::int64_t r, std::int64_t keep) {
        Slot* slot = slots_[0].row == r ? &slots_[0] : slots_[1].row == r ? &slots_[1] : nullptr;
        if (slot == nullptr) {
            slot = slots_[0].row == keep ? &slots_[1] : &slots_[0];
            Sum(from_ + r * stride_, slot->sums.data());
            slot->row = r;
        }
        return slot->sums.data();
    }

private:
    struct Slot {
        std::int64_t row = -1;
        std::vector<std::int32_t> sums;
    };
    void Sum(const T* __restrict row, std::int32_t* __restrict out) const {
        const auto n = static_cast<std::int64_t>(c_.left.size());
        std::int64_t e = 0;
#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
        // The words of a block gathered by byte shuffles (window_bytes-inl.h) a vector at a time,
        // which read the window's whole 64 bytes: only where those lie before the last value the
        // columns take.
        namespace hn = hwy::HWY_NAMESPACE;
        const hn::CappedTag<std::uint8_t, 32> d8;
        const hn::Repartition<std::int16_t, decltype(d8)> d16;
        const hn::Repartition<std::uint16_t, decltype(d8)> du16;
        const hn::Repartition<std::int32_t, decltype(d8)> d32;
        const auto step = static_cast<std::int64_t>(hn::Lanes(d8));
        const auto blocks = static_cast<std::int64_t>(c_.windowLength.size());
        for (std::int64_t b = 0; b < blocks; ++b, e += FixedColumns::kBlock) {
            const std::int32_t start = c_.windowStart[b];
            if (c_.windowLength[b] == 0 || (start + 64 / static_cast<std::int64_t>(sizeof(T))) > readable_) {
                SumValues(row, out, e, e + FixedColumns::kBlock);
                continue;
            }
            const auto* window = reinterpret_cast<const std::uint8_t*>(row + start);
#pragma GCC unroll 4
            for (std::int64_t h = 0; h < 64; h += step) {
                auto index = hn::LoadU(d8, c_.lanes.data() + b * 64 + h);
                // 16-bit values: the word index in each lane's low byte, as byte indices of both bytes.
                if constexpr (sizeof(T) == 2)
                    index = hn::BitCast(d8, hn::Add(hn::Mul(hn::BitCast(du16, index), hn::Set(du16, std::uint16_t{0x0202})),
                                                    hn::Set(du16, std::uint16_t{0x0100})));
                auto words = hn::BitCast(d16, WindowBytes(d8, window, index));
                // Bytes sit in the high byte of each lane (the low one is dropped here).
                if constexpr (sizeof(T) == 1) {
                    if constexpr (std::is_signed_v<T>) words = hn::ShiftRight<8>(words);
                    else words = hn::BitCast(d16, hn::ShiftRight<8>(hn::BitCast(du16, words)));
                }
                const auto pairs = hn::LoadU(d16, c_.pairs.data() + b * 32 + h / 2);
                hn::StoreU(simd::HWY_NAMESPACE::MulPairSums(d32, words, pairs), d32, out + e + h / 4);
            }
        }
#endif
        SumValues(row, out, e, n);
    }
    void SumValues(const T* __restrict row, std::int32_t* __restrict out, std::int64_t begin, std::int64_t end) const {
        constexpr std::int32_t d = std::int32_t{1} << kFixedBits<T>;
        const std::int32_t* __restrict left = c_.left.data();
        const std::int32_t* __restrict right = c_.right.data();
        const std::int32_t* __restrict weight = c_.weight.data();
        for (std::int64_t e = begin; e < end; ++e)
            out[e] = std::int32_t{row[left[e]]} * (d - weight[e]) + std::int32_t{row[right[e]]} * weight[e];
    }
    const T* from_;
    std::int64_t stride_;
    const FixedColumns& c_;
    Slot slots_[2];
    std::int64_t readable_ = 0;  // values of a row the windows may read: up to the last one taken
};

template <class T>
void ZoomRowsFixed(const T* from, const ZoomRows& g, const FixedColumns& columns, const std::vector<std::int32_t>& rowWeights,
                   const WindowGather<T>& wholeRow, T* to) {
    constexpr std::int32_t d = std::int32_t{1} << kFixedBits<T>, d2 = d * d;
    const auto n = static_cast<std::int64_t>(columns.left.size());
    ParallelRanges(UseParallel(OpCode::ZoomBilinear, g.newHeight * n), g.newHeight,
                   [&, n](std::int64_t begin, std::int64_t end) {
        FixedSums<T> sums(from, g.srcStride, columns);
        for (std::int64_t i = begin; i < end; ++i) {
            const std::int32_t ky = rowWeights[static_cast<std::size_t>(i)];
            const Step r = StepOf(i, g.factorY);
            const std::int64_t top = std::min<std::int64_t>(r.index, g.srcHeight - 1);
            T* __restrict out = to + i * n;
            if (ky == 0 && wholeRow.Size() == n) {
                wholeRow.Gather(from + top * g.srcStride, out);
                continue;
            }
            const std::int32_t* __restrict h0 = sums.Row(top, top + 1);
            if (ky == 0) {
#pragma omp simd
                for (std::int64_t e = 0; e < n; ++e) out[e] = static_cast<T>(h0[e] / d);
                continue;
            }
            const std::int32_t* __restrict h1 = sums.Row(top + 1, top);
            const std::int32_t upper = d - ky;
#pragma omp simd
            for (std::int64_t e = 0; e < n; ++e) out[e] = static_cast<T>((h0[e] * upper + h1[e] * ky) / d2);
        }
    });
}
}  // namespace

template <class T>
void ZoomRowsBilinearKernel(const T* from, const ZoomRows& g, T* to) {
    const ColumnTable columns = ColumnsOf(g);
    const std::int64_t rowValues = g.newWidth * static_cast<std::int64_t>(g.bands);
    const auto lastPixel = static_cast<std::int32_t>((g.srcWidth - 1) * static_cast<std::int64_t>(g.bands));
    const WindowGather<T> wholeRow = WholeRowGather<T>(columns, g.bands, lastPixel);
    if constexpr (std::is_integral_v<T> && sizeof(T) <= 2) {
        FixedColumns fixed;
        std::vector<std::int32_t> rowWeights;
        if (FixedColumnsOf(columns, g.bands, lastPixel, kFixedBits<T>, fixed) &&
            FixedRowsOf(g, kFixedBits<T>, rowWeights)) {
            FixedWindowsOf(fixed, sizeof(T), kFixedBits<T>);
            return ZoomRowsFixed(from, g, fixed, rowWeights, wholeRow, to);
        }
    }
    const WindowGather<T> inner = InnerGatherOf<T>(columns, g.bands);
    // Only the reals blend whole rows: the integers gather them (WholeRowGather).
    std::optional<zoom_detail::HWY_NAMESPACE::WholeRows<T>> wholeRows;
    if constexpr (std::is_floating_point_v<T>) {
        if (columns.whole)
            wholeRows.emplace(std::vector<std::int32_t>(columns.offset.begin(), columns.offset.begin() + columns.inner),
                              g.bands, g.srcWidth * std::int64_t{g.bands});
    }
    const bool blendWhole = wholeRows && wholeRows->MostlyWindowed();
    ParallelRanges(UseParallel(OpCode::ZoomBilinear, g.newHeight * rowValues), g.newHeight,
                   [&](std::int64_t begin, std::int64_t end) {
        GatheredRows<T> gathered(from, g.srcStride, inner);
        // Whether a row inside the source interpolates from its gathered rows.
        auto interpolates = [&](const Step& r) {
            return r.fraction != 0.0 || (wholeRow.Size() != rowValues && !blendWhole);
        };
        for (std::int64_t i = begin; i < end; ++i) {
            const Step r = StepOf(i, g.factorY);
            const bool lastRow = r.index >= g.srcHeight - 1;
            const std::int64_t sourceRow = lastRow ? g.srcHeight - 1 : r.index;
            if ((lastRow || r.fraction == 0.0) && wholeRow.Size() == rowValues) {
                wholeRow.Gather(from + sourceRow * g.srcStride, to + i * rowValues);
                continue;
            }
            if (i + 1 < end && !lastRow && interpolates(r)) {
                const Step next = StepOf(i + 1, g.factorY);
                if (next.index == r.index && interpolates(next)) {
                    ZoomRowPair(gathered, from + sourceRow * g.srcStride, sourceRow, g.srcStride, r.fraction, next.fraction,
                                columns, g.bands, lastPixel, to + i * rowValues, to + (i + 1) * rowValues,
                                static_cast<std::int32_t>(rowValues));
                    ++i;
                    continue;
                }
            }
            ZoomRow(gathered, blendWhole ? &*wholeRows : nullptr, from + sourceRow * g.srcStride, sourceRow, g.srcStride, lastRow, r.fraction, columns,
                    g.bands, lastPixel, to + i * rowValues, static_cast<std::int32_t>(rowValues));
        }
    });
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

template <class T>
void Zoom(const NumImage<T>& src, NumImage<T>& dest, double factorX, double factorY,
          PixelInterpolation interpolation) {
    if (interpolation == PixelInterpolation::NearestPixelInterpolation) return Zoom(src, dest, factorX, factorY);
    if (const std::optional<ZoomRows> rows = ZoomDestination(src, dest, factorX, factorY))
        ZoomRowsBilinear(src.GetFirstPixelPtr(), *rows, dest.GetFirstPixelPtr());
}

template <class T>
void ZoomRowsBilinear(const T* from, const ZoomRows& g, T* to) {
    KORV_DISPATCH(ZoomRowsBilinearKernel<T>)(from, g, to);
}

template <class T>
void Zoom(const NumImage<T>& src, NumImage<T>& dest, const HeightWidth& newSize, PixelInterpolation interpolation) {
    const ZoomFactors f = ZoomFactorsFor(src, newSize);
    Zoom(src, dest, f.x, f.y, interpolation);
}

#define KORV_INSTANTIATE(T)                                                                     \
    template void Zoom(const NumImage<T>&, NumImage<T>&, double, double, PixelInterpolation);     \
    template void Zoom(const NumImage<T>&, NumImage<T>&, const HeightWidth&, PixelInterpolation); \
    template void ZoomRowsBilinear(const T*, const ZoomRows&, T*);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
