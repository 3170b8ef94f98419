#include "ops/ordinal/block_binning.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/ordinal/block_binning.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "core/pixel_type_lists.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

#ifndef KORV_OPS_ORDINAL_BLOCK_BINNING_SHARED_
#define KORV_OPS_ORDINAL_BLOCK_BINNING_SHARED_
namespace QZ_Korvcore_V3::binning_detail {
// The accumulator of a block: the pixel type for real pixels, 32 bits wrapping for integers
// (whose low bits are the sum wrapped in the pixel type).
template <class T>
using BlockSum = std::conditional_t<std::is_floating_point_v<T>, T, std::uint32_t>;

}  // namespace QZ_Korvcore_V3::binning_detail
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::binning_detail::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Real blocks are summed in row-major order: each source row adds its share to the sums of a
// row of blocks, acc[c] += row[c*width + bx] for every bx in turn.
template <class T>
[[gnu::noinline]] void AddBlockRow(const T* __restrict row, T* __restrict acc, std::int32_t blocks,
                                   std::int32_t width) {
    if (width == 1) {
#pragma omp simd
        for (std::int32_t c = 0; c < blocks; ++c) acc[c] += row[c];
        return;
    }
    if (width == 2) {
#pragma omp simd
        for (std::int32_t c = 0; c < blocks; ++c) acc[c] = (acc[c] + row[2 * c]) + row[2 * c + 1];
        return;
    }
    for (std::int32_t c = 0; c < blocks; ++c) {
        const T* p = row + static_cast<std::int64_t>(c) * width;
        T s = acc[c];
        for (std::int32_t bx = 0; bx < width; ++bx) s += p[bx];
        acc[c] = s;
    }
}

// Integer sums are modular, so their order is free: the block rows are added column by column
// first (contiguous, vectorised), then each block's columns.
template <class T>
[[gnu::noinline]] void AddColumns(const T* __restrict row, std::uint32_t* __restrict vert, std::int64_t n) {
#pragma omp simd
    for (std::int64_t x = 0; x < n; ++x) vert[x] += static_cast<std::uint32_t>(row[x]);
}

[[gnu::noinline]] inline void AddAcross(const std::uint32_t* __restrict vert, std::uint32_t* __restrict acc,
                                        std::int32_t blocks, std::int32_t width) {
    if (width == 1) {
        for (std::int32_t c = 0; c < blocks; ++c) acc[c] = vert[c];
        return;
    }
    if (width == 2) {
#pragma omp simd
        for (std::int32_t c = 0; c < blocks; ++c) acc[c] = vert[2 * c] + vert[2 * c + 1];
        return;
    }
    for (std::int32_t c = 0; c < blocks; ++c) {
        std::uint32_t s = 0;
        for (std::int32_t bx = 0; bx < width; ++bx) s += vert[static_cast<std::int64_t>(c) * width + bx];
        acc[c] = s;
    }
}

// Integer 2 x 2 blocks in one pass over their two source rows: the same modular sums, divided
// by 4 as StoreBlocks does.
template <class T>
[[gnu::noinline]] void BinTwoByTwoRow(const T* __restrict top, const T* __restrict below, T* __restrict out,
                                      std::int32_t blocks, bool average) {
    auto sum = [&](std::int32_t c) {
        return static_cast<std::uint32_t>(top[2 * c]) + static_cast<std::uint32_t>(top[2 * c + 1]) +
               static_cast<std::uint32_t>(below[2 * c]) + static_cast<std::uint32_t>(below[2 * c + 1]);
    };
    if (average) {
#pragma omp simd
        for (std::int32_t c = 0; c < blocks; ++c) out[c] = static_cast<T>(static_cast<std::int32_t>(sum(c)) / 4);
    } else {
#pragma omp simd
        for (std::int32_t c = 0; c < blocks; ++c) out[c] = static_cast<T>(sum(c));
    }
}

// The sums of one row of blocks, starting at its top source row.
template <class T>
void BlockRowSums(const T* top, std::int64_t srcWidth, std::int32_t height, std::int32_t width, std::int32_t blocks,
                  BlockSum<T>* acc, std::vector<std::uint32_t>& vert) {
    if constexpr (std::is_floating_point_v<T>) {
        std::fill_n(acc, blocks, T{});
        for (std::int32_t by = 0; by < height; ++by) AddBlockRow(top + by * srcWidth, acc, blocks, width);
    } else {
        const std::int64_t used = static_cast<std::int64_t>(blocks) * width;
        vert.assign(static_cast<std::size_t>(used), 0u);
        for (std::int32_t by = 0; by < height; ++by) AddColumns(top + by * srcWidth, vert.data(), used);
        AddAcross(vert.data(), acc, blocks, width);
    }
}

// Writes a row of blocks: the sum, or the mean truncated toward zero. A 32-bit sum divided in
// double by a divisor up to 2^20 truncates exactly as the integer division (a quotient that is
// not whole lies at least 1/divisor from a whole number, more than its rounding error), and
// that form vectorises.
template <class T>
[[gnu::noinline]] void StoreBlocks(const BlockSum<T>* __restrict acc, T* __restrict out, std::int32_t blocks,
                                   bool average, std::int32_t divisor) {
    if constexpr (std::is_floating_point_v<T>) {
        const T d = static_cast<T>(divisor);
        if (average) {
#pragma omp simd
            for (std::int32_t c = 0; c < blocks; ++c) out[c] = acc[c] / d;
        } else {
            for (std::int32_t c = 0; c < blocks; ++c) out[c] = acc[c];
        }
    } else if (!average) {
#pragma omp simd
        for (std::int32_t c = 0; c < blocks; ++c) out[c] = static_cast<T>(acc[c]);
    } else if (divisor <= (1 << 20)) {
        const double d = divisor;
#pragma omp simd
        for (std::int32_t c = 0; c < blocks; ++c)
            out[c] = static_cast<T>(static_cast<std::int32_t>(static_cast<std::int32_t>(acc[c]) / d));
    } else {
        for (std::int32_t c = 0; c < blocks; ++c) out[c] = static_cast<T>(static_cast<std::int32_t>(acc[c]) / divisor);
    }
}
// One row of real blocks kWidth wide: each source row's values deinterleaved into one vector per
// column of the block, a block per lane, so every block still adds its pixels one after
// another in row-major order, starting from +0, as the plain loop does.
template <int kWidth, class T>
void RealBlockRow(const T* top, std::int64_t stride, std::int32_t height, std::int32_t blocks, T* out, bool average,
                  T divisor) {
    const hn::ScalableTag<T> d;
    const auto lanes = static_cast<std::int32_t>(hn::Lanes(d));
    const auto by = hn::Set(d, divisor);
    std::int32_t c = 0;
    for (; c + lanes <= blocks; c += lanes) {
        auto sum = hn::Zero(d);
        const T* row = top + static_cast<std::int64_t>(c) * kWidth;
        for (std::int32_t y = 0; y < height; ++y, row += stride) {
            if constexpr (kWidth == 2) {
                hn::Vec<decltype(d)> c0, c1;
                hn::LoadInterleaved2(d, row, c0, c1);
                sum = hn::Add(hn::Add(sum, c0), c1);
            } else if constexpr (kWidth == 3) {
                hn::Vec<decltype(d)> c0, c1, c2;
                hn::LoadInterleaved3(d, row, c0, c1, c2);
                sum = hn::Add(hn::Add(hn::Add(sum, c0), c1), c2);
            } else {
                hn::Vec<decltype(d)> c0, c1, c2, c3;
                hn::LoadInterleaved4(d, row, c0, c1, c2, c3);
                sum = hn::Add(hn::Add(hn::Add(hn::Add(sum, c0), c1), c2), c3);
            }
        }
        hn::StoreU(average ? sum / by : sum, d, out + c);
    }
    for (; c < blocks; ++c) {
        T sum{};
        const T* row = top + static_cast<std::int64_t>(c) * kWidth;
        for (std::int32_t y = 0; y < height; ++y, row += stride)
            for (int x = 0; x < kWidth; ++x) sum += row[x];
        out[c] = average ? sum / divisor : sum;
    }
}

// The rows of blocks [begin, end) of the binning of src (from, srcWidth wide) into to.
template <class T>
void BinRows(const T* from, std::int64_t srcWidth, std::int32_t height, std::int32_t width, std::int32_t cols,
             bool average, std::int32_t blockPixels, T* to, std::int64_t begin, std::int64_t end) {
    if constexpr (std::is_integral_v<T>) {
        if (height == 2 && width == 2) {
            for (std::int64_t r = begin; r < end; ++r) {
                const T* top = from + 2 * r * srcWidth;
                BinTwoByTwoRow(top, top + srcWidth, to + r * cols, cols, average);
            }
            return;
        }
    } else {
        if (width >= 2 && width <= 4) {
            const T divisor = static_cast<T>(blockPixels);
            for (std::int64_t r = begin; r < end; ++r) {
                const T* top = from + r * height * srcWidth;
                if (width == 2) RealBlockRow<2>(top, srcWidth, height, cols, to + r * cols, average, divisor);
                else if (width == 3) RealBlockRow<3>(top, srcWidth, height, cols, to + r * cols, average, divisor);
                else RealBlockRow<4>(top, srcWidth, height, cols, to + r * cols, average, divisor);
            }
            return;
        }
    }
    std::vector<BlockSum<T>> acc(static_cast<std::size_t>(cols));
    std::vector<std::uint32_t> vert;
    for (std::int64_t r = begin; r < end; ++r) {
        BlockRowSums(from + r * height * srcWidth, srcWidth, height, width, cols, acc.data(), vert);
        StoreBlocks(acc.data(), to + r * cols, cols, average, blockPixels);
    }
}

}  // namespace QZ_Korvcore_V3::binning_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

namespace binning_detail {
// Refuses a block that is empty or larger than the image; false when refused.
bool BlockFits(const char* name, int height, int width, const Image& src) {
    if (height < 1) return RaiseOrDefer(name, "height < 1"), false;
    if (height > src.GetHeight()) return RaiseOrDefer(name, "insane height"), false;
    if (width < 1) return RaiseOrDefer(name, "width < 1"), false;
    if (width > src.GetWidth()) return RaiseOrDefer(name, "insane width"), false;
    return true;
}

}  // namespace binning_detail

using binning_detail::BlockFits;
using binning_detail::BlockSum;

template <class T>
void Binning(const OrdImage<T>& src, OrdImage<T>& dest, BinningSize<T> heightIn, BinningSize<T> widthIn,
             BinningMode mode) {
    static constexpr const char* kName = "Binning";
    const std::int32_t height = CastToInt<std::int32_t>(heightIn);
    const std::int32_t width = CastToInt<std::int32_t>(widthIn);
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr()) return RaiseOrDefer(kName, "src and dest are the same image");
    if (!BlockFits(kName, height, width, src)) return;

    const std::int32_t blockPixels = height * width;  // at most the image's pixel count
    const bool average = mode == BinningMode::AverageBinning && blockPixels > 1;
    const std::int32_t rows = src.GetHeight() / height, cols = src.GetWidth() / width;
    dest.ResizeUninitialised(HeightWidth(rows, cols));  // every pixel is written below
    if (!dest.IsInitialised()) return;

    const std::int64_t srcWidth = src.GetWidth();
    const T* from = src.GetFirstPixelPtr();
    T* to = dest.GetFirstPixelPtr();
    const bool parallel = UseParallel(OpCode::Binning, dest.NrPixels(), static_cast<double>(blockPixels) / 9.0);
    ParallelRanges(parallel, rows, [&](std::int64_t begin, std::int64_t end) {
        KORV_DISPATCH_IN(binning_detail::, BinRows<T>)(from, srcWidth, height, width, cols, average, blockPixels,
                                                         to, begin, end);
    });
}

template <class T>
void BinAbove(const OrdImage<T>& src, OrdImage<T>& bin, OrdImage<T>& nrAbove, int height, int width, T threshold) {
    static constexpr const char* kName = "BinAbove";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    if (src.GetFirstPixelPtr() == bin.GetFirstPixelPtr()) return RaiseOrDefer(kName, "src and bin are the same image");
    if (src.GetFirstPixelPtr() == nrAbove.GetFirstPixelPtr())
        return RaiseOrDefer(kName, "src and bin nrAbove the same image");
    if (!BlockFits(kName, height, width, src)) return;

    const std::int32_t rows = src.GetHeight() / height, cols = src.GetWidth() / width;
    bin.Resize(HeightWidth(rows, cols));
    nrAbove.Resize(HeightWidth(rows, cols));
    if (!bin.IsInitialised() || !nrAbove.IsInitialised()) return;

    const std::int64_t srcWidth = src.GetWidth();
    for (std::int32_t r = 0; r < rows; ++r) {
        for (std::int32_t c = 0; c < cols; ++c) {
            BlockSum<T> sum{};
            std::int32_t n = 0;
            for (std::int32_t by = 0; by < height; ++by) {
                const T* p = src.GetFirstPixelPtr() + (static_cast<std::int64_t>(r) * height + by) * srcWidth +
                             static_cast<std::int64_t>(c) * width;
                for (std::int32_t bx = 0; bx < width; ++bx) {
                    if (p[bx] >= threshold) {
                        sum += static_cast<BlockSum<T>>(p[bx]);
                        ++n;
                    }
                }
            }
            T mean{}, count{};
            if (n > 0) {
                if constexpr (std::is_floating_point_v<T>) {
                    mean = sum / static_cast<T>(n);
                    count = static_cast<T>(n);
                } else {
                    mean = static_cast<T>(static_cast<std::int32_t>(sum) / n);
                    count = static_cast<T>(n);
                }
            }
            // The count last: one image passed as both keeps the counts.
            bin.PixelAt(c, r) = mean;
            nrAbove.PixelAt(c, r) = count;
        }
    }
}

#define KORV_INSTANTIATE(T)                                                                              \
    template void Binning(const OrdImage<T>&, OrdImage<T>&, BinningSize<T>, BinningSize<T>, BinningMode); \
    template void BinAbove(const OrdImage<T>&, OrdImage<T>&, OrdImage<T>&, int, int, T);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
