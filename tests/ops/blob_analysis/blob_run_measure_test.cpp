/*
 * Checks that measuring blobs from horizontal runs gives the same records as visiting every pixel.
 * A random image is turned into runs and labelled twice, once as runs and once as pixels. The run
 * records are then compared with those of a plain two-pass reference, field by field through a
 * text form. This relies on both labellings numbering the blobs alike, since records are matched
 * by position.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ops/blob_analysis/blob_pixel_passes.h"
#include "ops/blobs/label_blobs.h"
#include "tests/ops/blob_analysis/blob_test_support.h"

using namespace QZ_Korvcore_V3;

namespace {

// Area, box, extreme points and all twelve moment sums of every label, pixel by pixel.
BlobAnalyseTab PlainRecords(const Int32Image& labelled, std::int32_t n) {
    BlobAnalyseTab tab;
    // Record k-1 belongs to label k, and the lookups below rely on it.
    for (std::int32_t k = 1; k <= n; ++k) tab.emplace_back(k);
    for (std::int32_t y = 0; y < labelled.GetHeight(); ++y)
        for (std::int32_t x = 0; x < labelled.GetWidth(); ++x) {
            const std::int32_t l = labelled.PixelAt(x, y);
            // Skips the background and any label beyond the table, which would otherwise index
            // past its end.
            if (l < 1 || l > n) continue;
            BlobAnalyseResult& r = tab[static_cast<std::size_t>(l - 1)];
            const double dx = x, dy = y;
            ++r.area;
            r.left = std::min(r.left, x);
            r.right = std::max(r.right, x);
            r.top = std::min(r.top, y);
            r.bottom = std::max(r.bottom, y);
            korv_test::AddPixelMoments(r, dx, dy);
        }
    for (BlobAnalyseResult& r : tab) {
        // These four fields are narrowed or widened from their start values, so a minimum begins
        // at the largest integer and a maximum at 0, the smallest coordinate. The caller of the
        // run version has to prepare its records in the same way.
        r.leftMostTop = r.rightMostTop = BlobAnalyseResult::kMaxInt;
        r.leftMostBottom = r.rightMostBottom = 0;
    }
    // The extreme points: the ends of each record's outermost row and column.
    const auto widen = [](std::int32_t& low, std::int32_t& high, std::int32_t v) {
        low = std::min(low, v);
        high = std::max(high, v);
    };
    // A second pass is needed because the extreme points depend on the final box. During the first
    // pass a row may look like the top or bottom of a blob and be overtaken by a later pixel.
    for (std::int32_t y = 0; y < labelled.GetHeight(); ++y)
        for (std::int32_t x = 0; x < labelled.GetWidth(); ++x) {
            const std::int32_t l = labelled.PixelAt(x, y);
            if (l < 1 || l > n) continue;
            BlobAnalyseResult& r = tab[static_cast<std::size_t>(l - 1)];
            if (y == r.top) widen(r.topMostLeft, r.topMostRight, x);
            if (y == r.bottom) widen(r.bottomMostLeft, r.bottomMostRight, x);
            if (x == r.left) widen(r.leftMostTop, r.leftMostBottom, y);
            if (x == r.right) widen(r.rightMostTop, r.rightMostBottom, y);
        }
    return tab;
}

std::string Text(const BlobAnalyseResult& r) {
    char buf[512];
    // The %a format writes doubles exactly, so equal text means equal sums with no tolerance. That
    // is fair for whole coordinates this small: even 69*69*22*22*22 is about 50.7 million, and
    // 1610 such terms stay far below 2 to the power 53, so the order of adding does not matter.
    // Text beyond the buffer is cut off, so a longer format needs a larger one.
    std::snprintf(buf, sizeof buf,
                  "%d area %d box %d %d %d %d ext %d %d %d %d %d %d %d %d sums %a %a %a %a %a %a %a %a %a %a %a %a",
                  r.label, r.area, r.left, r.top, r.right, r.bottom, r.topMostLeft, r.topMostRight, r.rightMostTop,
                  r.rightMostBottom, r.bottomMostRight, r.bottomMostLeft, r.leftMostBottom, r.leftMostTop, r.sumX,
                  r.sumY, r.sumXY, r.sumXX, r.sumYY, r.sumXXX, r.sumYYY, r.sumXXY, r.sumXYY, r.sumXYYY, r.sumXXYY,
                  r.sumXXYYY);
    return buf;
}

}  // namespace

// Measured from labelled runs, the records are those of the pixels: every blob, with the runs'
// labels 0 and above the count passed over, on random blobs at every density.
TEST(BlobRunMeasure, MatchesThePixelRule) {
    std::mt19937 gen(11);
    for (const double density : {0.2, 0.5, 0.8})
        for (const std::int32_t width : {1, 7, 70}) {
            Int32Image image(23, width);
            std::bernoulli_distribution on(density);
            for (std::int64_t i = 0; i < image.NrPixels(); ++i) image.GetFirstPixelPtr()[i] = on(gen) ? 1 : 0;
            // Has to happen before LabelBlobs, which overwrites the 0/1 pixels with labels.
            ImageRuns runs = ObjectRunsOf(image);
            const std::int32_t n = LabelRuns<std::int32_t>(23, width, Connected::EightConnected, runs);
            LabelBlobs(image, Connected::EightConnected);
            // The last label is left out of the table: its runs must be passed over.
            const std::int32_t measured = std::max(n - 1, 1);
            const BlobAnalyseTab expected = PlainRecords(image, measured);
            BlobAnalyseTab found;
            for (std::int32_t k = 1; k <= measured; ++k) {
                BlobAnalyseResult& r = found.emplace_back(k);
                r.leftMostTop = r.rightMostTop = BlobAnalyseResult::kMaxInt;
                r.leftMostBottom = r.rightMostBottom = 0;
            }
            blob_passes::CalcBasicOfRuns(runs, {.extremes = true, .moments = true, .thirdOrder = true}, found);
            ASSERT_EQ(found.size(), expected.size());
            for (std::size_t k = 0; k < found.size(); ++k)
                EXPECT_EQ(Text(found[k]), Text(expected[k])) << "density " << density << " width " << width;
        }
}
