#include "ops/integer/local_equalize.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/integer/local_equalize.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "ops/ordinal/min_max_pixel.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

#include "ops/integer/equalize_word_blend-inl.h"

#ifndef KORV_OPS_INTEGER_LOCAL_EQUALIZE_SHARED_
#define KORV_OPS_INTEGER_LOCAL_EQUALIZE_SHARED_
namespace QZ_Korvcore_V3::equalize_detail {

using U32 = std::uint32_t;

constexpr U32 kMaxRegions = 64;
// The mapping array is refused (as an allocation failure) above this many entries: a request's
// bin count must not reserve or walk gigabytes.
constexpr std::uint64_t kMaxMappingEntries = std::uint64_t{1} << 28;

// Result codes of the regions routine; 0 is success.
enum EqualizeCode : int {
    kDone = 0,
    kTooManyX = -1,
    kTooManyY = -2,
    kWidthNotMultiple = -3,
    kHeightNotMultiple = -4,
    kMaxTooLarge = -5,
    kMinNotBelowMax = -6,
    kTooFewRegions = -7,
    kOutOfMemory = -8,
};

}  // namespace QZ_Korvcore_V3::equalize_detail
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::equalize_detail::HWY_NAMESPACE {

// A region's rows lie a whole image row apart, each in a page of its own, where the hardware
// does not fetch ahead: the row a few rows down is asked for while this one is counted.
// Forced in line: split off as a function of its own, the prefetch loop counts to GCC as one
// without effects, and it drops the calls.
template <class T>
[[gnu::always_inline]] inline void FetchRowAhead(const T* row, U32 width, U32 xSize, U32 y, U32 ySize) {
    constexpr U32 kRowsAhead = 4;
    if (y + kRowsAhead >= ySize) return;
    const auto* ahead = reinterpret_cast<const char*>(row + std::uint64_t{kRowsAhead} * width);
    for (std::uint64_t line = 0; line < std::uint64_t{xSize} * sizeof(T); line += 64) __builtin_prefetch(ahead + line);
}

// Counts rows y0 .. y1 - 1 of a byte region (xSize pixels wide, rows `width` apart, ySize rows)
// into four tables taken in turn from 32-bit words: a run of one value (a smooth region) then
// does not wait on its own increments.
template <class Count>
void CountRowsInTurn(const unsigned char* first, U32 width, U32 xSize, U32 y0, U32 y1, U32 ySize,
                     Count (&counts)[4][256]) {
    for (U32 y = y0; y < y1; ++y) {
        const auto* row = reinterpret_cast<const std::uint8_t*>(first + std::uint64_t{y} * width);
        FetchRowAhead(row, width, xSize, y, ySize);
        U32 x = 0;
        for (; x + 4 <= xSize; x += 4) {
            std::uint32_t word;
            std::memcpy(&word, row + x, sizeof word);
            ++counts[0][word & 0xFF];
            ++counts[1][(word >> 8) & 0xFF];
            ++counts[2][(word >> 16) & 0xFF];
            ++counts[3][word >> 24];
        }
        for (; x < xSize; ++x) ++counts[0][row[x]];
    }
}

// The byte counts' tables hold 16-bit counts on the AVX-512 targets: half the memory to clear
// and to touch. On processors of 256-bit vectors an increment of a 16-bit count in memory is
// slower than one of a 32-bit count.
constexpr bool kSixteenBitCounts = HWY_TARGET <= HWY_AVX3;

// Counts every value of a byte region (xSize x ySize pixels, rows `width` apart) into
// values[256]. 16-bit counts are added up after every run of rows of at most 65535 pixels so
// that none can overflow; rows wider than that count in 32 bits.
void CountByteValues(const unsigned char* first, U32 width, U32 xSize, U32 ySize, U32* values) {
    constexpr U32 kMaxCount = 65535;
    if (!kSixteenBitCounts || xSize > kMaxCount) {
        U32 counts[4][256] = {};
        CountRowsInTurn(first, width, xSize, 0, ySize, ySize, counts);
        for (U32 v = 0; v < 256; ++v) values[v] = counts[0][v] + counts[1][v] + counts[2][v] + counts[3][v];
        return;
    }
    std::fill_n(values, 256, 0u);
    const U32 runRows = xSize == 0 ? ySize : kMaxCount / xSize;
    for (U32 y0 = 0; y0 < ySize; y0 += runRows) {
        std::uint16_t counts[4][256] = {};
        CountRowsInTurn(first, width, xSize, y0, ySize - y0 > runRows ? y0 + runRows : ySize, ySize, counts);
        for (U32 v = 0; v < 256; ++v)
            values[v] += U32{counts[0][v]} + U32{counts[1][v]} + U32{counts[2][v]} + U32{counts[3][v]};
    }
}

// Adds a byte region's value counts into its bins, which start at 0. Every pixel lies within
// min .. max, the other values count 0. With a bin a value the bins are the counts from min on.
template <class T>
void BinValues(const U32* values, const T* greyBin, U32 min, U32 max, U32 binSize, U32* bins) {
    if (binSize == 1) {
        std::memcpy(bins, values + min, (max - min + 1) * sizeof(U32));
        return;
    }
    for (U32 v = 0; v < 256; ++v) bins[static_cast<U32>(greyBin[v])] += values[v];
}

// Counts the bins of a region of xSize x ySize pixels (rows `width` apart) into bins, which
// start at 0. Up to a few thousand bins, into four counts taken in turn and added after: a run
// of pixels in one bin (a smooth region) then does not wait on its own increments.
template <class T>
void CountRegion(const T* first, U32 width, U32 xSize, U32 ySize, const T* greyBin, U32 nrBins, U32 min, U32 max,
                 U32 binSize, U32* bins) {
    if constexpr (sizeof(T) == 1) {
        // Bytes: every value counted first, then added into its bin: a look-up a value instead
        // of a pixel.
        U32 values[256];
        CountByteValues(first, width, xSize, ySize, values);
        return BinValues(values, greyBin, min, max, binSize, bins);
    }
    constexpr U32 kPartialBins = 4096;
    if (nrBins > kPartialBins || xSize < 4) {
        for (U32 y = 0; y < ySize; ++y) {
            const T* row = first + std::uint64_t{y} * width;
            FetchRowAhead(row, width, xSize, y, ySize);
            for (U32 x = 0; x < xSize; ++x) ++bins[static_cast<U32>(greyBin[static_cast<U32>(row[x])])];
        }
        return;
    }
    std::vector<U32> partial(3 * std::size_t{nrBins}, 0);
    U32* const p1 = partial.data();
    U32* const p2 = p1 + nrBins;
    U32* const p3 = p2 + nrBins;
    for (U32 y = 0; y < ySize; ++y) {
        const T* row = first + std::uint64_t{y} * width;
        FetchRowAhead(row, width, xSize, y, ySize);
        U32 x = 0;
        for (; x + 4 <= xSize; x += 4) {
            ++bins[static_cast<U32>(greyBin[static_cast<U32>(row[x])])];
            ++p1[static_cast<U32>(greyBin[static_cast<U32>(row[x + 1])])];
            ++p2[static_cast<U32>(greyBin[static_cast<U32>(row[x + 2])])];
            ++p3[static_cast<U32>(greyBin[static_cast<U32>(row[x + 3])])];
        }
        for (; x < xSize; ++x) ++bins[static_cast<U32>(greyBin[static_cast<U32>(row[x])])];
    }
    for (U32 b = 0; b < nrBins; ++b) bins[b] += p1[b] + p2[b] + p3[b];
}

// Clips one region's histogram at limit and spreads the excess over the bins.
void ClipHistogram(U32* bins, U32 nrBins, U32 limit) {
    // Selects instead of branches, and sums modulo 2^32 in any order: the loops run in vector lanes.
    U32 excess = 0, highest = 0;
#pragma omp simd reduction(+ : excess) reduction(max : highest)
    for (U32 b = 0; b < nrBins; ++b) {
        excess += bins[b] > limit ? bins[b] - limit : 0u;
        highest = bins[b] > highest ? bins[b] : highest;
    }
    // Nothing above the limit: every bin would keep its count.
    if (highest <= limit) return;

    const U32 increment = excess / nrBins;
    const U32 upper = limit - increment;
    U32 below = 0, spent = 0;  // bins still under the limit; the excess they took
#pragma omp simd reduction(+ : below, spent)
    for (U32 b = 0; b < nrBins; ++b) {
        // Above the limit: cut to it; within the increment of it: filled up to it from the
        // excess; else the increment added.
        const U32 v = bins[b];
        const U32 next = v > limit || v > upper ? limit : v + increment;
        spent += v > limit ? 0u : (v > upper ? v - upper : increment);
        below += static_cast<U32>(next < limit);
        bins[b] = next;
    }
    excess -= spent;

    // With every bin at the limit the rest of the excess has no place to go; it is dropped
    // instead of walking the bins forever.
    while (excess != 0 && below != 0) {
        for (U32 start = 0; start < nrBins && excess != 0; ++start) {
            const U32 step = nrBins / excess < 1 ? 1 : nrBins / excess;
            for (std::uint64_t b = start; b < nrBins && excess != 0; b += step) {
                if (bins[b] >= limit) continue;
                ++bins[b];
                --excess;
                below -= bins[b] == limit;
            }
        }
    }
}

// Turns a clipped histogram into its cumulative mapping onto min..max: the running sum of the
// counts (modulo 2^32), times scale, plus min, truncated and at most max. A sum whose mapping is
// not a number takes 0, as TruncToInt64's out-of-range value does.
void MapHistogram(U32* bins, U32 nrBins, U32 min, U32 max, U32 nrPixels) {
    const float scale = static_cast<float>(max - min) / static_cast<float>(nrPixels);
    // The running sums first: each one's mapping is then apart from the others, in vector lanes.
    U32 sum = 0;
    for (U32 b = 0; b < nrBins; ++b) {
        sum += bins[b];
        bins[b] = sum;
    }
    // A mapping at or above max + 1 (exact in a float) truncates above max; below it, it
    // truncates in 32 bits as in 64 (a mapping is never negative); one not below 2^63, or not a
    // number, takes 0.
    const float beyond = static_cast<float>(max) + 1.0f, lowest = static_cast<float>(min);
    constexpr float kOutOfRange = 9223372036854775808.0f;
#pragma omp simd
    for (U32 b = 0; b < nrBins; ++b) {
        const float mapped = static_cast<float>(bins[b]) * scale + lowest;
        bins[b] = !(mapped < kOutOfRange) ? 0u : mapped >= beyond ? max : static_cast<U32>(static_cast<std::int32_t>(mapped));
    }
}

// One row of a cell: each pixel takes the blend of the four mappings of its bin, weighted by its
// distances to the cell's sides. The pixels and the tables never overlap, and the arithmetic is
// in 32-bit integers: the same result in vector lanes.
template <class T, class Divide>
void BlendRow(T* cell, const T* greyBin, const U32* lu, const U32* ru, const U32* lb, const U32* rb, U32 subX, U32 y,
              U32 yInv, Divide divide) {
#pragma omp simd
    for (U32 x = 0; x < subX; ++x) {
        const U32 b = static_cast<U32>(greyBin[static_cast<U32>(cell[x])]);
        const U32 xInv = subX - x;
        const U32 blended = yInv * (xInv * lu[b] + x * ru[b]) + y * (xInv * lb[b] + x * rb[b]);
        cell[x] = static_cast<T>(divide(blended));
    }
}

// The same blend with each row's two mappings of a side combined first (left[b] = yInv * lu[b] +
// y * lb[b], right[b] likewise) and held as base = subX * left[b] and slope = right[b] -
// left[b]: one entry and one product a pixel instead of four of each. The products and sums
// wrap modulo 2^32, where the terms may be grouped either way, so the blended numbers are the
// same.
template <class T, class Divide>
void BlendCombinedRow(T* cell, const T* greyBin, const RowTerms* terms, U32 subX, Divide divide) {
    for (U32 x = 0; x < subX; ++x) {
        const RowTerms& t = terms[static_cast<U32>(greyBin[static_cast<U32>(cell[x])])];
        cell[x] = static_cast<T>(divide(t.base + x * t.slope));
    }
}

// Tables up to this many bins are combined for cells at least as wide (the combining costs two
// entries a bin, a pixel saves three look-ups).
constexpr U32 kMaxCombinedBins = 1024;

#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
// With vector lanes the rows that are not combined look up their four mappings a pixel at a
// time, while the combining and the combined blend run in vector lanes: combining pays from
// cells a quarter as wide as the bins on.
constexpr U32 kCombinedBinsPerPixel = 4;
#else
constexpr U32 kCombinedBinsPerPixel = 1;
#endif
bool CombinesRows(U32 nrBins, U32 subX) {
    return nrBins <= kMaxCombinedBins && nrBins <= std::uint64_t{kCombinedBinsPerPixel} * subX;
}

// The combined mappings of a row y of a cell subX wide, a bin each.
void CombineRows(RowTerms* terms, const U32* lu, const U32* ru, const U32* lb, const U32* rb, U32 nrBins, U32 subX,
                 U32 y, U32 yInv) {
#pragma omp simd
    for (U32 b = 0; b < nrBins; ++b) {
        const U32 left = yInv * lu[b] + y * lb[b];
        const U32 right = yInv * ru[b] + y * rb[b];
        terms[b] = {subX * left, right - left};
    }
}

template <class T, class Divide>
void BlendCell(T* cell, const T* greyBin, const U32* lu, const U32* ru, const U32* lb, const U32* rb, U32 nrBins,
               U32 subX, U32 y, U32 yInv, Divide divide) {
    if (!CombinesRows(nrBins, subX)) return BlendRow(cell, greyBin, lu, ru, lb, rb, subX, y, yInv, divide);
    alignas(64) RowTerms terms[kMaxCombinedBins];
    CombineRows(terms, lu, ru, lb, rb, nrBins, subX, y, yInv);
    BlendCombinedRow(cell, greyBin, terms, subX, divide);
}

#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
// BlendCell for 16-bit rows that combine their mappings, in vector lanes, each pixel's bin
// computed from min and binSize instead of looked up.
void BlendWordCell(std::int16_t* cell, const U32* lu, const U32* ru, const U32* lb, const U32* rb, U32 nrBins, U32 subX,
                   U32 y, U32 yInv, U32 min, U32 binSize, U32 area) {
    alignas(64) RowTerms terms[kMaxCombinedBins];
    CombineRows(terms, lu, ru, lb, rb, nrBins, subX, y, yInv);
    WithAreaDivide(area, [&](auto divide) { BlendWordRow(cell, terms, min, binSize, subX, divide); });
}
#endif

// A byte region's mapping of every value, its bin folded in: a mapped value is at most max, a
// byte; values outside min .. max never occur. (A function of its own: the byte stores would
// otherwise have the captured pointers read again for every value.)
template <class T>
void FoldBins(const U32* bins, const T* greyBin, std::uint8_t* folded) {
    // Eight mappings to a word, stored at once: with byte stores in turn each look-up waits on
    // the store before it.
    for (U32 v = 0; v < 256; v += 8) {
        std::uint64_t eight = 0;
#pragma GCC unroll 8
        for (U32 k = 0; k < 8; ++k)
            eight |= std::uint64_t{static_cast<std::uint8_t>(bins[static_cast<U32>(greyBin[v + k])])} << (8 * k);
        std::memcpy(folded + v, &eight, sizeof eight);
    }
}

// valueCounts, when given (byte images only), holds every region's count of each of the 256
// values, in region order: the regions are then not read again.
template <class T>
int LocalEqualizeRegions(T* pixels, U32 width, U32 height, T minValue, T maxValue, U32 nrX, U32 nrY, U32 nrBins,
                         float clipLimit, U32 nrGrey, const U32* valueCounts = nullptr) {
    // Compared as unsigned 32-bit numbers: a negative Int16 value is a very large one.
    const auto min = static_cast<U32>(static_cast<std::int32_t>(minValue));
    const auto max = static_cast<U32>(static_cast<std::int32_t>(maxValue));
    if (nrX > kMaxRegions) return kTooManyX;
    if (nrY > kMaxRegions) return kTooManyY;
    if (nrX != 0 && width % nrX != 0) return kWidthNotMultiple;
    if (nrY != 0 && height % nrY != 0) return kHeightNotMultiple;
    if (max >= nrGrey) return kMaxTooLarge;
    if (min >= max) return kMinNotBelowMax;
    if (nrX < 2 || nrY < 2) return kTooFewRegions;
    if (clipLimit == 1.0f) return kDone;
    if (nrBins == 0) nrBins = 128;

    const std::uint64_t entries = std::uint64_t{nrX} * nrY * nrBins;
    if (entries > kMaxMappingEntries) return kOutOfMemory;
    std::vector<T> binOf;
    std::vector<U32> mappings;
    try {
        binOf.resize(nrGrey);
        mappings.resize(entries);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }

    const U32 xSize = width / nrX, ySize = height / nrY;
    const U32 nrPixels = xSize * ySize;
    U32 limit = 16384;
    if (clipLimit > 0) {
        const float scaled = static_cast<float>(nrPixels) * clipLimit / static_cast<float>(nrBins);
        const std::int64_t truncated = TruncToInt64(scaled);
        // A limit beyond 32 bits clips nothing, as the largest one does.
        limit = truncated > 0xFFFFFFFFll || truncated < 0 ? 0xFFFFFFFFu : static_cast<U32>(truncated);
        if (limit < 1) limit = 1;
    }

    const auto binsSigned = static_cast<std::int32_t>(nrBins);
    const std::int32_t binSize = 1 + static_cast<std::int32_t>(max - min) / binsSigned;
    for (U32 v = min; v <= max; ++v) binOf[v] = static_cast<T>(static_cast<std::int32_t>(v - min) / binSize);

    // Byte images blend from each region's mapping with the bins folded in, 256 bytes a region.
    bool byteLanes = false;
    std::vector<std::uint8_t> folded;
#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
    if constexpr (sizeof(T) == 1) {
        byteLanes = xSize <= kMaxByteBlendWidth;
        if (byteLanes) folded.resize(std::size_t{nrX} * nrY * 256);
    }
#endif

    // Regions are counted, clipped and mapped independently, each into its own mapping.
    const bool parallel = UseParallel(OpCode::HistogramEqualize, std::int64_t{width} * height);
    const T* const greyBin = binOf.data();
    U32* const allMappings = mappings.data();
    std::uint8_t* const allFolded = folded.data();
    ParallelFor(parallel, std::int64_t{nrX} * nrY, [=](std::int64_t region) {
        const auto r = static_cast<U32>(region / nrX), c = static_cast<U32>(region % nrX);
        U32* bins = allMappings + std::uint64_t{nrBins} * static_cast<std::uint64_t>(region);
        if (valueCounts)
            BinValues(valueCounts + std::size_t{256} * static_cast<std::size_t>(region), greyBin, min, max,
                      static_cast<U32>(binSize), bins);
        else
            CountRegion(pixels + std::uint64_t{r} * ySize * width + std::uint64_t{c} * xSize, width, xSize, ySize,
                        greyBin, nrBins, min, max, static_cast<U32>(binSize), bins);
        ClipHistogram(bins, nrBins, limit);
        MapHistogram(bins, nrBins, min, max, nrPixels);
        if (byteLanes)
            FoldBins(bins, greyBin, allFolded + std::size_t{256} * static_cast<std::size_t>(region));
    });

    // Cells between the region centres: half a region at each border, whole regions inside. The
    // image rows are shared in runs, blended a band of rows of one cell row at a time.
    std::vector<U32> cellRow, rowInCell;
    cellRow.reserve(height);
    rowInCell.reserve(height);
    for (U32 j = 0; j <= nrY; ++j) {
        const U32 subY = (j == 0 || j == nrY) ? ySize / 2 : ySize;
        for (U32 y = 0; y < subY; ++y) {
            cellRow.push_back(j);
            rowInCell.push_back(y);
        }
    }
    const U32* const cellOf = cellRow.data();
    const U32* const offsetOf = rowInCell.data();
    // Rows firstY .. firstY + rows - 1 of cell row j, from image row imageRow on.
    const auto blendBand = [=](std::int64_t imageRow, U32 j, U32 firstY, U32 rows) {
        const U32 subY = (j == 0 || j == nrY) ? ySize / 2 : ySize;
        const U32 yu = j == 0 ? 0 : j - 1, yb = j == nrY ? nrY - 1 : j;
        T* const firstRow = pixels + static_cast<std::uint64_t>(imageRow) * width;
        // Cell k of the row: its first column, width and the region columns left and right of it.
        struct Cell {
            U32 xStart, subX, xl, xr;
        };
        const auto cellAt = [&](U32 k, U32 xStart) {
            return Cell{xStart, (k == 0 || k == nrX) ? xSize / 2 : xSize, k == 0 ? 0 : k - 1, k == nrX ? nrX - 1 : k};
        };
#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
        if constexpr (sizeof(T) == 1) {
            // A cell's tables serve all the band's rows.
            if (byteLanes) {
                auto folding = [&](U32 regionRow, U32 regionCol) {
                    return allFolded + std::size_t{256} * (std::size_t{regionRow} * nrX + regionCol);
                };
                for (U32 k = 0, xStart = 0; k <= nrX; ++k) {
                    const Cell c = cellAt(k, xStart);
                    xStart += c.subX;
                    const U32 area = c.subX * subY;
                    if (area == 0) continue;
                    WithAreaDivide(area, [&](auto divide) {
                        BlendByteRows(reinterpret_cast<std::uint8_t*>(firstRow + c.xStart), width,
                                                       rows, folding(yu, c.xl), folding(yu, c.xr), folding(yb, c.xl),
                                                       folding(yb, c.xr), c.subX, firstY, subY, divide);
                    });
                }
                return;
            }
        }
#endif
        auto mapping = [&](U32 regionRow, U32 regionCol) {
            return allMappings + std::uint64_t{nrBins} * (std::uint64_t{regionRow} * nrX + regionCol);
        };
        for (U32 r = 0; r < rows; ++r) {
            const U32 y = firstY + r, yInv = subY - y;
            for (U32 k = 0, xStart = 0; k <= nrX; ++k) {
                const Cell c = cellAt(k, xStart);
                xStart += c.subX;
                const U32 *lu = mapping(yu, c.xl), *ru = mapping(yu, c.xr), *lb = mapping(yb, c.xl),
                          *rb = mapping(yb, c.xr);
                const U32 area = c.subX * subY;
                T* const cell = firstRow + std::uint64_t{r} * width + c.xStart;
#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
                // 16-bit rows that combine their mappings blend in vector lanes, their bins computed.
                if constexpr (sizeof(T) == 2) {
                    if (area != 0 && CombinesRows(nrBins, c.subX)) {
                        BlendWordCell(reinterpret_cast<std::int16_t*>(cell), lu, ru, lb, rb, nrBins, c.subX, y, yInv,
                                      min, static_cast<U32>(binSize), area);
                        continue;
                    }
                }
#endif
                // A power-of-two area (the usual region sizes) divides by a shift, with the same result.
                if (area != 0 && (area & (area - 1)) == 0) {
                    const int shift = std::countr_zero(area);
                    BlendCell(cell, greyBin, lu, ru, lb, rb, nrBins, c.subX, y, yInv,
                              [shift](U32 v) { return v >> shift; });
                } else {
                    BlendCell(cell, greyBin, lu, ru, lb, rb, nrBins, c.subX, y, yInv,
                              [area](U32 v) { return v / area; });
                }
            }
        }
    };
    // Bands of rows: byte cells of one vector a row (32 or 64 pixels, the usual width) blend 16
    // rows with their tables loaded once. Wider cells, whose tables serve a row of several
    // vectors, take the image a row at a time, in order from memory as the hardware fetches it
    // ahead.
    const std::int64_t bandRows = byteLanes && xSize <= 64 ? 16 : 1;
    ParallelRanges(parallel, static_cast<std::int64_t>(cellRow.size()), [=](std::int64_t begin, std::int64_t end) {
        for (std::int64_t imageRow = begin; imageRow < end;) {
            const U32 j = cellOf[imageRow], y = offsetOf[imageRow];
            const U32 subY = (j == 0 || j == nrY) ? ySize / 2 : ySize;
            const auto rows = static_cast<U32>(std::min<std::int64_t>({end - imageRow, subY - y, bandRows}));
            blendBand(imageRow, j, y, rows);
            imageRow += rows;
        }
    });
    return kDone;
}

template <class T>
constexpr U32 kGreyLevels = sizeof(T) == 1 ? 256u : 32768u;

// A byte image on a grid the regions routine takes, with a clip limit that changes the image:
// its range is that of the regions' value counts, so the pixels are read once for both (the
// range from MinMaxPixel would take a pass of its own). Returns false, changing nothing, when
// the counts cannot be kept.
bool EqualizeBytesCountedOnce(IntImage<unsigned char>& image, U32 nrX, U32 nrY, U32 nrBins, float clipLimit,
                              int& code) {
    const auto width = static_cast<U32>(image.GetWidth()), height = static_cast<U32>(image.GetHeight());
    if (!image.IsInitialised() || nrX < 2 || nrX > kMaxRegions || nrY < 2 || nrY > kMaxRegions || width % nrX != 0 ||
        height % nrY != 0 || clipLimit == 1.0f)
        return false;
    std::vector<U32> counts;
    try {
        counts.resize(std::size_t{nrX} * nrY * 256);
    } catch (const std::bad_alloc&) {
        return false;
    }
    unsigned char* const pixels = image.GetFirstPixelPtr();
    U32* const allCounts = counts.data();
    const U32 xSize = width / nrX, ySize = height / nrY;
    ParallelFor(UseParallel(OpCode::HistogramEqualize, std::int64_t{width} * height), std::int64_t{nrX} * nrY,
                [=](std::int64_t region) {
                    const auto r = static_cast<U32>(region / nrX), c = static_cast<U32>(region % nrX);
                    CountByteValues(pixels + std::uint64_t{r} * ySize * width + std::uint64_t{c} * xSize, width,
                                    xSize, ySize, allCounts + std::size_t{256} * static_cast<std::size_t>(region));
                });
    // The regions cover the image. Without pixels the range is the empty one MinMaxPixel gives.
    U32 present[256] = {};
    for (std::size_t region = 0; region < std::size_t{nrX} * nrY; ++region)
        for (U32 v = 0; v < 256; ++v) present[v] |= allCounts[region * 256 + v];
    U32 min = 255, max = 0;
    for (U32 v = 0; v < 256; ++v)
        if (present[v] != 0) {
            min = v < min ? v : min;
            max = v;
        }
    code = LocalEqualizeRegions(pixels, width, height, static_cast<unsigned char>(min), static_cast<unsigned char>(max),
                                nrX, nrY, nrBins, clipLimit, 256, allCounts);
    return true;
}

// The regions routine's code for the image (kDone on success).
template <class T>
int EqualizeImage(IntImage<T>& image, int nrRsX, int nrRsY, int nrBins, float clipLimit) {
    int code = kDone;
    if constexpr (sizeof(T) == 1)
        if (EqualizeBytesCountedOnce(image, static_cast<U32>(nrRsX), static_cast<U32>(nrRsY), static_cast<U32>(nrBins),
                                     clipLimit, code))
            return code;
    T min{}, max{};
    MinMaxPixel(image, min, max);
    return LocalEqualizeRegions(image.GetFirstPixelPtr(), static_cast<U32>(image.GetWidth()),
                                static_cast<U32>(image.GetHeight()), min, max, static_cast<U32>(nrRsX),
                                static_cast<U32>(nrRsY), static_cast<U32>(nrBins), clipLimit, kGreyLevels<T>);
}

}  // namespace QZ_Korvcore_V3::equalize_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

namespace {

using namespace equalize_detail;

const char* EqualizeMessage(int code) {
    switch (code) {
        case kTooManyX: return "nr regions x-direction too large";
        case kTooManyY: return "nr regions y-direction too large";
        case kWidthNotMultiple: return "image width no multiple of nrRsX";
        case kHeightNotMultiple: return "image height no multiple of nrRsY";
        case kMaxTooLarge: return "maxVal too large";
        case kMinNotBelowMax: return "minVal must < maxVal";
        case kTooFewRegions: return "at least 4 regions required";
        default: return "Not enough memory, hint: reduce nrBins) ";
    }
}

}  // namespace

template <class T>
void LocalHistogramEqualize(IntImage<T>& image, int nrRsX, int nrRsY, int nrBins, float clipLimit) {
    const int code = KORV_DISPATCH_IN(equalize_detail::, EqualizeImage<T>)(image, nrRsX, nrRsY, nrBins, clipLimit);
    if (code != kDone) RaiseOrDefer("LocalHistogramEqualize", EqualizeMessage(code));
}

template void LocalHistogramEqualize(IntImage<unsigned char>&, int, int, int, float);
template void LocalHistogramEqualize(IntImage<short>&, int, int, int, float);

}  // namespace QZ_Korvcore_V3
#endif
