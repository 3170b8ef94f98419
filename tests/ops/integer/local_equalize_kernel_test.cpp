// Local equalisation against a plain per-pixel form of its rule, with regions too small for the
// fixed limit of clip limit 0 to clip anything: each region's cumulative mapping, and every
// pixel the blend of the four mappings around it. Power-of-two and other cell areas, odd region
// sizes that leave the last row and column, one bin a value and wider bins, cells narrower and
// wider than the bins, on one thread and on all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "base/numeric_cast.h"
#include "ops/integer/local_equalize.h"
#include "tests/ops/integer/equalize_bins_kernel.h"
#include "tests/ops/parallel_mode.h"

using namespace QZ_Korvcore_V3;

namespace {

using U32 = std::uint32_t;

struct EqualizeGridCase {
    int height, width, nrX, nrY, nrBins, low, high;
    float clip = 0.0f;  // the default clips nothing in these regions; a very large limit nothing in any
};

template <class T>
std::vector<T> PlainLocalEqualize(const std::vector<T>& in, const EqualizeGridCase& c) {
    const U32 min = static_cast<U32>(*std::min_element(in.begin(), in.end()));
    const U32 max = static_cast<U32>(*std::max_element(in.begin(), in.end()));
    const U32 nrX = c.nrX, nrY = c.nrY, nrBins = c.nrBins;
    const U32 xSize = c.width / nrX, ySize = c.height / nrY, regionPixels = xSize * ySize;
    const U32 binSize = 1 + (max - min) / nrBins;
    auto bin = [&](T v) { return (static_cast<U32>(v) - min) / binSize; };
    std::vector<U32> maps(std::size_t{nrX} * nrY * nrBins, 0);
    for (U32 r = 0; r < nrY; ++r)
        for (U32 q = 0; q < nrX; ++q) {
            U32* m = &maps[(std::size_t{r} * nrX + q) * nrBins];
            for (U32 y = r * ySize; y < (r + 1) * ySize; ++y)
                for (U32 x = q * xSize; x < (q + 1) * xSize; ++x) ++m[bin(in[std::size_t{y} * c.width + x])];
            const float scale = static_cast<float>(max - min) / static_cast<float>(regionPixels);
            U32 sum = 0;
            for (U32 b = 0; b < nrBins; ++b) {
                sum += m[b];
                const std::int64_t v = TruncToInt64(static_cast<float>(sum) * scale + static_cast<float>(min));
                m[b] = v > static_cast<std::int64_t>(max) ? max : static_cast<U32>(v);
            }
        }
    // Cell j of an axis: half a region at each end, whole regions between; its position, size
    // and the two regions it blends.
    struct Cell {
        U32 index, offset, size, before, after;
    };
    auto cellOf = [](U32 p, U32 size, U32 regions, Cell& cell) {
        const U32 half = size / 2;
        if (p < half) {
            cell = {0, p, half, 0, 0};
            return true;
        }
        const U32 j = 1 + (p - half) / size;
        if (j < regions) {
            cell = {j, (p - half) % size, size, j - 1, j};
            return true;
        }
        const U32 rest = p - half - (regions - 1) * size;
        if (rest >= half) return false;  // beyond the last half region
        cell = {regions, rest, half, regions - 1, regions - 1};
        return true;
    };
    std::vector<T> out(in);
    for (U32 y = 0; y < static_cast<U32>(c.height); ++y)
        for (U32 x = 0; x < static_cast<U32>(c.width); ++x) {
            Cell cy{}, cx{};
            if (!cellOf(y, ySize, nrY, cy) || !cellOf(x, xSize, nrX, cx)) continue;
            auto map = [&](U32 r, U32 q) { return maps[(std::size_t{r} * nrX + q) * nrBins + bin(in[std::size_t{y} * c.width + x])]; };
            const U32 yInv = cy.size - cy.offset, xInv = cx.size - cx.offset;
            const U32 blended = yInv * (xInv * map(cy.before, cx.before) + cx.offset * map(cy.before, cx.after)) +
                                cy.offset * (xInv * map(cy.after, cx.before) + cx.offset * map(cy.after, cx.after));
            out[std::size_t{y} * c.width + x] = static_cast<T>(blended / (cy.size * cx.size));
        }
    return out;
}

template <class T>
void CheckLocalEqualize(const EqualizeGridCase& c) {
    std::mt19937 gen(static_cast<unsigned>(c.width * 31 + c.nrBins));
    std::uniform_int_distribution<int> value(c.low, c.high);
    std::vector<T> in(static_cast<std::size_t>(c.height) * c.width);
    for (T& v : in) v = static_cast<T>(value(gen));
    const std::vector<T> want = PlainLocalEqualize(in, c);
    for (bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        IntImage<T> img(c.height, c.width);
        std::copy(in.begin(), in.end(), img.GetFirstPixelPtr());
        LocalHistogramEqualize(img, c.nrX, c.nrY, c.nrBins, c.clip);
        const std::vector<T> got(img.GetFirstPixelPtr(), img.GetFirstPixelPtr() + in.size());
        const auto wrong = std::mismatch(want.begin(), want.end(), got.begin()).first;
        EXPECT_TRUE(wrong == want.end()) << c.width << "x" << c.height << (parallel ? " on all threads" : " on one")
                                         << ", pixel " << (wrong - want.begin());
    }
}

const EqualizeGridCase kEqualizeGrids[] = {
    {128, 256, 8, 4, 256, 0, 255},    // power-of-two cells, one bin a value
    {150, 200, 5, 6, 37, 3, 250},     // odd region height: the last row stays; wider bins
    {98, 198, 6, 2, 64, 20, 21},      // odd region width, two values
    {64, 66, 2, 2, 256, 0, 255},      // 2 x 2 regions
    {12, 6, 2, 3, 256, 0, 255},       // regions 3 pixels wide, narrower than the four counts
    {40, 36, 2, 2, 5000, 0, 255},     // more bins than the four counts take
    {64, 1024, 2, 2, 256, 0, 255},    // cells at least as wide as the bins: each row's mappings combined
    {64, 1030, 2, 2, 300, 0, 255},    // combined inside only, and cell areas of no power of two
    {90, 390, 3, 3, 256, 0, 255},     // byte rows of 65 and 130 pixels: a vector and a tail, areas of no power of two
    {256, 2048, 4, 2, 256, 0, 255},   // byte rows of 256 and 512 pixels; large areas
    {20, 4, 2, 2, 256, 40, 200},      // cells one pixel wide
    {70, 4096, 64, 2, 256, 0, 255},   // byte cells of one vector, rows 4 KB apart, bands of 16 rows and fewer
};

TEST(LocalEqualizeKernel, BytesMatchThePlainRule) {
    for (const auto& c : kEqualizeGrids) CheckLocalEqualize<unsigned char>(c);
}

TEST(LocalEqualizeKernel, Int16MatchThePlainRule) {
    for (EqualizeGridCase c : kEqualizeGrids) {
        c.high = c.high * 128 + 7;  // values up to 32767
        CheckLocalEqualize<short>(c);
    }
}

// Three regions across of every width up to 70 and of 127 to 129, with fewer bins than most
// cells are wide: the rows blended from the combined mappings, their tails, and cells of a
// single pixel; two region rows of one pixel each blend a single image row.
TEST(LocalEqualizeKernel, CombinedRowsMatchThePlainRuleAtEveryWidth) {
    std::vector<int> widths;
    for (int w = 1; w <= 70; ++w) widths.push_back(w);
    for (int w = 127; w <= 129; ++w) widths.push_back(w);
    for (int w : widths) {
        for (int regionHeight : {1, 5}) {
            const EqualizeGridCase c{2 * regionHeight, 3 * w, 3, 2, 1 + w % 7, 0, 255};
            CheckLocalEqualize<unsigned char>(c);
            CheckLocalEqualize<short>({c.height, c.width, c.nrX, c.nrY, c.nrBins, 0, 32767});
        }
    }
}

// Byte regions whose counts pass 16 bits, with a clip limit that clips nothing: rows of two
// pixels (counted into one table) of two values, some 70000 of each a region, and rows wider
// than 65535 pixels.
TEST(LocalEqualizeKernel, ByteCountsPastSixteenBits) {
    const EqualizeGridCase cases[] = {
        {140000, 4, 2, 2, 256, 10, 11, 1e30f},
        {4, 131072, 2, 2, 256, 0, 255, 1e30f},
    };
    for (const auto& c : cases) CheckLocalEqualize<unsigned char>(c);
}

// Cells of 512 x 512 pixels with values up to 32767: the blended sums pass 2^32 and wrap, as the
// rule's 32-bit arithmetic does.
TEST(LocalEqualizeKernel, Int16SumsWrapAsTheRuleDoes) {
    CheckLocalEqualize<short>({1024, 1024, 2, 2, 64, 30000, 32767});
}

}  // namespace

// The 16-bit blend computes each pixel's bin by a reciprocal. Bins of every width a range of
// 16-bit values gives: each offset on either side of a bin's edge (where a quotient rounded up
// would show) against the integer quotient.
TEST(LocalEqualizeKernel, Int16BinsMatchTheIntegerQuotient) {
    for (U32 binSize = 1; binSize <= 32768; ++binSize) {
        std::vector<U32> offsets;
        for (U32 edge = binSize; edge <= 32767; edge += binSize) {
            offsets.push_back(edge - 1);
            offsets.push_back(edge);
        }
        offsets.resize((offsets.size() + 16) / 16 * 16, 32767);
        std::vector<U32> bins(offsets.size());
        EqualizeBinsOf(offsets.data(), offsets.size(), binSize, bins.data());
        for (std::size_t i = 0; i < offsets.size(); ++i)
            ASSERT_EQ(bins[i], offsets[i] / binSize) << "offset " << offsets[i] << ", bins " << binSize << " wide";
    }
}
