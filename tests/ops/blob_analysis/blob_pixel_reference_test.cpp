// Labelling and the pixel features of the blob analysis (area, box, extreme points, moment sums)
// against a flood fill and a pixel-by-pixel accumulation written here, over random masks, on one
// thread and on the team with every loop shared.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ops/blob_analysis/blob_analysis.h"
#include "ops/blobs/label_blobs.h"
#include "tests/ops/blob_analysis/blob_test_support.h"
#include "tests/ops/blobs/blob_test_support.h"
#include "tests/ops/parallel_mode.h"

using namespace QZ_Korvcore_V3;

namespace {

// The records of labels 1 .. count by the rule of one pixel at a time, in raster order.
std::vector<BlobAnalyseResult> PixelRecords(const std::vector<int>& labels, int width, int count) {
    std::vector<BlobAnalyseResult> want;
    for (int label = 1; label <= count; ++label) {
        BlobAnalyseResult& r = want.emplace_back(label);
        r.leftMostTop = r.rightMostTop = BlobAnalyseResult::kMaxInt;
    }
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (labels[i] == 0) continue;
        BlobAnalyseResult& r = want[static_cast<std::size_t>(labels[i] - 1)];
        const int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
        ++r.area;
        // Each side: a further pixel replaces the side's end points, an equal one widens them.
        auto side = [](bool further, bool equal, int& edge, int value, int& low, int& high, int along) {
            if (further) {
                edge = value;
                low = high = along;
            } else if (equal) {
                low = std::min(low, along);
                high = std::max(high, along);
            }
        };
        side(x < r.left, x == r.left, r.left, x, r.leftMostTop, r.leftMostBottom, y);
        side(x > r.right, x == r.right, r.right, x, r.rightMostTop, r.rightMostBottom, y);
        side(y < r.top, y == r.top, r.top, y, r.topMostLeft, r.topMostRight, x);
        side(y > r.bottom, y == r.bottom, r.bottom, y, r.bottomMostLeft, r.bottomMostRight, x);
        korv_test::AddPixelMoments(r, x, y);
    }
    return want;
}

struct FeatureSet {
    const char* what;
    BlobAnalyseSet set;
    bool extremes, thirdOrder;
};

// Without extreme points or third-order sums (area, box, centre), and with both.
const FeatureSet kSets[] = {
    {"box and centre", {BA_Area, BA_TopLeft, BA_BottomRight, BA_CentreOfGravity}, false, false},
    {"extremes and Hu", {BA_Area, BA_TopLeft, BA_BottomRight, BA_LeftMostTop, BA_RightMostBottom, BA_Hu1}, true, true},
};

void ExpectRecord(const BlobAnalyseResult& got, const BlobAnalyseResult& want, const FeatureSet& f) {
    EXPECT_EQ(got.label, want.label);
    EXPECT_EQ(got.area, want.area);
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.right, want.right);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.bottom, want.bottom);
    EXPECT_EQ(got.sumX, want.sumX);
    EXPECT_EQ(got.sumY, want.sumY);
    EXPECT_EQ(got.sumXY, want.sumXY);
    EXPECT_EQ(got.sumXX, want.sumXX);
    EXPECT_EQ(got.sumYY, want.sumYY);
    if (f.extremes) {
        EXPECT_EQ(got.leftMostTop, want.leftMostTop);
        EXPECT_EQ(got.leftMostBottom, want.leftMostBottom);
        EXPECT_EQ(got.rightMostTop, want.rightMostTop);
        EXPECT_EQ(got.rightMostBottom, want.rightMostBottom);
        EXPECT_EQ(got.topMostLeft, want.topMostLeft);
        EXPECT_EQ(got.topMostRight, want.topMostRight);
        EXPECT_EQ(got.bottomMostLeft, want.bottomMostLeft);
        EXPECT_EQ(got.bottomMostRight, want.bottomMostRight);
    }
    if (f.thirdOrder) {
        EXPECT_EQ(got.sumXXX, want.sumXXX);
        EXPECT_EQ(got.sumYYY, want.sumYYY);
        EXPECT_EQ(got.sumXXY, want.sumXXY);
        EXPECT_EQ(got.sumXYY, want.sumXYY);
        EXPECT_EQ(got.sumXYYY, want.sumXYYY);
        EXPECT_EQ(got.sumXXYY, want.sumXXYY);
        EXPECT_EQ(got.sumXXYYY, want.sumXXYYY);
    }
}

template <class Img>
void ExpectLabelsAndFeaturesAsReference() {
    using T = typename Img::PixelType;
    struct Size {
        int height, width;
    };
    // One pixel, one row, one column, odd sizes, widths on both sides of the 64-pixel blocks.
    const Size sizes[] = {{1, 1}, {1, 70}, {70, 1}, {37, 29}, {65, 130}, {129, 64}};
    std::uint32_t seed = 40;
    for (const Size& size : sizes)
        for (const double density : {0.0, 0.3, 0.6, 1.0})
            for (const Connected connected : {Connected::EightConnected, Connected::FourConnected}) {
                const auto input = korv_test::RandomBinary<Img>(size.height, size.width, density, ++seed);
                int count = 0;
                const std::vector<int> flood =
                    korv_test::FloodLabels(input, connected == Connected::EightConnected, count);
                for (const bool parallel : {false, true}) {
                    korv_test::ThreadCount threads(parallel ? 4 : 1);
                    korv_test::ParallelMode mode(parallel);
                    const std::string at = std::to_string(size.height) + "x" + std::to_string(size.width) +
                                           " density " + std::to_string(density) + " connected " +
                                           std::to_string(static_cast<int>(connected)) +
                                           (parallel ? " on the team" : " alone");
                    Img labelled(input);
                    ASSERT_EQ(LabelBlobs(labelled, connected), count) << at;
                    ASSERT_EQ(korv_test::PixelsAsInts(labelled), flood) << at;
                    // Labels in raster order of first pixels, and the other way round: a block
                    // of rows then meets its labels from the largest down.
                    for (const bool reversed : {false, true}) {
                        std::vector<int> labels = flood;
                        if (reversed)
                            for (int& l : labels) l = l == 0 ? 0 : count + 1 - l;
                        for (std::size_t i = 0; i < labels.size(); ++i)
                            labelled.GetFirstPixelPtr()[i] = static_cast<T>(labels[i]);
                        const std::vector<BlobAnalyseResult> want = PixelRecords(labels, size.width, count);
                        for (const FeatureSet& f : kSets) {
                            SCOPED_TRACE(at + (reversed ? ", reversed labels, " : ", ") + f.what);
                            BlobAnalyseTab tab;
                            BlobAnalysis(labelled, f.set, count, tab, NoSort, BA_Area, 0, DefaultBlobAnalyseModifier);
                            ASSERT_EQ(tab.size(), want.size());
                            for (std::size_t k = 0; k < want.size(); ++k) ExpectRecord(tab[k], want[k], f);
                        }
                    }
                }
            }
}

}  // namespace

TEST(BlobPixelFeatures, MatchFloodFillAndPixelRuleInt32) { ExpectLabelsAndFeaturesAsReference<Int32Image>(); }

TEST(BlobPixelFeatures, MatchFloodFillAndPixelRuleInt16) { ExpectLabelsAndFeaturesAsReference<Int16Image>(); }
