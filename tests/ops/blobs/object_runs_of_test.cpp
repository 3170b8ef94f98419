/*
 * Compares ObjectRunsOf with a scan that reads one pixel at a time, over image sizes chosen around
 * the band height, several densities and thread settings. Both results are flattened to the same
 * list of numbers, so a lost, doubled or misplaced run shows up as a difference. The row index
 * that comes with the runs is checked before it is used to walk them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/image_classes.h"
#include "ops/blobs/label_blobs.h"
#include "tests/ops/blobs/blob_test_support.h"
#include "tests/ops/parallel_mode.h"

using namespace QZ_Korvcore_V3;

namespace {

// The runs of every row found pixel by pixel, as (row, x0, x1) triples in raster order.
template <class Img>
std::vector<std::int64_t> PlainRuns(const Img& img) {
    std::vector<std::int64_t> runs;
    for (std::int32_t y = 0; y < img.GetHeight(); ++y)
        for (std::int32_t x = 0; x < img.GetWidth(); ++x) {
            // Skips background and pixels inside a run, so the rest runs once per run; x > 0
            // guards the read to the left. The row "##.#" gives (y, 0, 1) and (y, 3, 3).
            if (img.PixelAt(x, y) == 0 || (x > 0 && img.PixelAt(x - 1, y) != 0)) continue;
            std::int32_t end = x;
            while (end + 1 < img.GetWidth() && img.PixelAt(end + 1, y) != 0) ++end;
            runs.insert(runs.end(), {y, x, end});
        }
    return runs;
}

std::vector<std::int64_t> Triples(const ImageRuns& found, std::int32_t height, std::string& fault) {
    std::vector<std::int64_t> runs;
    // Runs of row y are runs[rowStart[y]] up to, not including, runs[rowStart[y + 1]], which takes
    // height + 1 entries from 0 to the number of runs. The loop below would read out of range
    // without this.
    if (found.rowStart.size() != static_cast<std::size_t>(height) + 1 || found.rowStart.front() != 0 ||
        found.rowStart.back() != found.runs.size()) {
        fault = "row starts do not frame the runs";
        return runs;
    }
    for (std::int32_t y = 0; y < height; ++y)
        for (std::size_t i = found.rowStart[y]; i < found.rowStart[y + 1]; ++i) {
            if (found.runs[i].label != 0) fault = "a run with a label";
            runs.insert(runs.end(), {y, found.runs[i].x0, found.runs[i].x1});
        }
    return runs;
}

}  // namespace

// The runs of images of one to several bands of rows (bands of 64 rows are found apart when
// the threads share them), serial and on several threads, as the plain scan finds them.
TEST(ObjectRunsOf, EveryBandJoinedInOrder) {
    struct Size {
        std::int32_t height, width;
    };
    // A height of 65 leaves a second band of one row, 129 a third of one row, and 300 makes five
    // bands, the last of 44 rows.
    const Size sizes[] = {{1, 1}, {1, 70}, {63, 3}, {64, 65}, {65, 1}, {129, 17}, {200, 130}, {300, 2}};
    std::uint32_t seed = 5;
    for (const Size& size : sizes)
        for (const double density : {0.0, 0.4, 1.0})
            for (const int threads : {1, 3})
                for (const bool parallel : {false, true}) {
                    const auto img = korv_test::RandomBinary<Int32Image>(size.height, size.width, density, ++seed);
                    korv_test::ThreadCount count(threads);
                    korv_test::ParallelMode mode(parallel);
                    SCOPED_TRACE(std::to_string(size.height) + "x" + std::to_string(size.width) + " density " +
                                 std::to_string(density) + " threads " + std::to_string(threads) +
                                 (parallel ? " parallel" : " serial"));
                    std::string fault;
                    const std::vector<std::int64_t> runs = Triples(ObjectRunsOf(img), size.height, fault);
                    // Needed beside the comparison: a framing fault returns no runs, which would
                    // match an image of density 0.
                    EXPECT_EQ(fault, "");
                    EXPECT_EQ(runs, PlainRuns(img));
                }
}
