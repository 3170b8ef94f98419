#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ops/blobs/label_blobs.h"
#include "ops/watershed/watershed.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::Values;

namespace {

template <class Img>
Img WatershedGrid(const std::vector<std::vector<int>>& rows) {
    Img img(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()));
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x)
            img.GetFirstPixelPtr()[y * rows[0].size() + x] = static_cast<typename Img::PixelType>(rows[y][x]);
    return img;
}

template <class Img>
void ExpectLabels(const Img& dest, const std::vector<std::vector<int>>& rows) {
    EXPECT_EQ(dest.GetHeight(), static_cast<int>(rows.size()));
    EXPECT_EQ(Values(dest), Values(WatershedGrid<Img>(rows)));
}

// The levels in the pixel type, as the command narrows them.
template <class Img>
void RunWatershed(const Img& src, Img& dest, int first, int last, int coreLimit, int minArea) {
    using T = typename Img::PixelType;
    Watershed(src, dest, static_cast<T>(first), static_cast<T>(last), static_cast<T>(coreLimit), minArea);
}

template <class Img>
class WatershedTest : public ::testing::Test {};
using WatershedClasses = ::testing::Types<Int16Image, Int32Image>;
TYPED_TEST_SUITE(WatershedTest, WatershedClasses);

// Two pits, 0 at the left and right edges, rising to a ridge of 3 in the middle column.
const std::vector<std::vector<int>> kTwoPits = {
    {9, 9, 9, 9, 9, 9, 9, 9, 9},  //
    {9, 0, 1, 2, 3, 2, 1, 0, 9},  //
    {9, 0, 1, 2, 3, 2, 1, 0, 9},  //
    {9, 0, 1, 2, 3, 2, 1, 0, 9},  //
    {9, 9, 9, 9, 9, 9, 9, 9, 9},  //
};

}  // namespace

// Two touching blobs as a distance image, flooded downward from their centres (the way the blob
// separation uses it): the neck where both basins meet becomes a line of -1.
TYPED_TEST(WatershedTest, SplitsTwoTouchingBlobs) {
    const auto src = WatershedGrid<TypeParam>({
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  //
        {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},  //
        {0, 1, 3, 3, 2, 1, 2, 3, 3, 1, 0},  //
        {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},  //
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  //
    });
    TypeParam dest;
    RunWatershed(src, dest, 3, 1, 3, 0);
    ExpectLabels(dest, {
                           {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},     //
                           {0, 1, 1, 1, 1, -1, 2, 2, 2, 2, 0},   //
                           {0, 1, 1, 1, 1, -1, 2, 2, 2, 2, 0},   //
                           {0, 1, 1, 1, 1, -1, 2, 2, 2, 2, 0},   //
                           {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},     //
                       });
}

// Free flooding: each pit starts a basin at its first pixel; both grow beyond minArea and meet
// at the ridge, which becomes -1. The frame is never flooded and stays 0.
TYPED_TEST(WatershedTest, FreeFloodingKeepsLargeBasinsApart) {
    TypeParam dest;
    RunWatershed(WatershedGrid<TypeParam>(kTwoPits), dest, 0, 3, 0, 2);
    ExpectLabels(dest, {
                           {0, 0, 0, 0, 0, 0, 0, 0, 0},    //
                           {0, 1, 1, 1, -1, 2, 2, 2, 0},  //
                           {0, 1, 1, 1, -1, 2, 2, 2, 0},  //
                           {0, 1, 1, 1, -1, 2, 2, 2, 0},  //
                           {0, 0, 0, 0, 0, 0, 0, 0, 0},    //
                       });
}

// Basins that never exceed minArea merge when they meet, into the first label found (top, left,
// right, bottom, then the corners): the right basin's pixels all take label 1.
TYPED_TEST(WatershedTest, SmallBasinsMergeIntoTheFirstFound) {
    TypeParam dest;
    RunWatershed(WatershedGrid<TypeParam>(kTwoPits), dest, 0, 3, 0, 100);
    ExpectLabels(dest, {
                           {0, 0, 0, 0, 0, 0, 0, 0, 0},  //
                           {0, 1, 1, 1, 1, 1, 1, 1, 0},  //
                           {0, 1, 1, 1, 1, 1, 1, 1, 0},  //
                           {0, 1, 1, 1, 1, 1, 1, 1, 0},  //
                           {0, 0, 0, 0, 0, 0, 0, 0, 0},  //
                       });
}

// One level for cores and flooding: a one-pixel interior core has no labelled neighbour and
// becomes -1; a core on the frame keeps its label; the lost label leaves a gap.
TYPED_TEST(WatershedTest, SingleLevelCores) {
    TypeParam dest;
    RunWatershed(WatershedGrid<TypeParam>({
                  {0, 0, 0, 0, 5},  //
                  {0, 5, 0, 0, 0},  //
                  {0, 0, 0, 5, 5},  //
                  {0, 0, 0, 5, 0},  //
                  {0, 0, 0, 0, 0},  //
              }),
              dest, 5, 5, 5, 0);
    ExpectLabels(dest, {
                           {0, 0, 0, 0, 1},   //
                           {0, -1, 0, 0, 0},  //
                           {0, 0, 0, 3, 3},   //
                           {0, 0, 0, 3, 0},   //
                           {0, 0, 0, 0, 0},   //
                       });
}

// Without interior pixels only the labelled cores (or zeros when flooding freely) remain.
TYPED_TEST(WatershedTest, NarrowImagesHoldOnlyCores) {
    const auto src = WatershedGrid<TypeParam>({{1, 0, 1}, {1, 0, 0}});
    TypeParam dest;
    RunWatershed(src, dest, 1, 1, 1, 0);
    ExpectLabels(dest, {{1, 0, 2}, {1, 0, 0}});
    RunWatershed(src, dest, 1, 4, 1, 3);
    ExpectLabels(dest, {{0, 0, 0}, {0, 0, 0}});
}

TYPED_TEST(WatershedTest, RefusalsLeaveDestUntouched) {
    const auto src = WatershedGrid<TypeParam>(kTwoPits);
    TypeParam empty;
    auto dest = WatershedGrid<TypeParam>({{7}});
    struct Case {
        int first, last, coreLimit, minArea;
        const char* message;
    };
    const Case cases[] = {
        {0, 3, 0, -1, "minArea must >= 0"},
        {-1, 3, 0, 0, "first and last must be >= 0"},
        {3, -1, 0, 0, "first and last must be >= 0"},
        {0, 3, 4, 0, "coreLimit must be in range first .. last"},
        {5, 3, 2, 0, "coreLimit must be in range first .. last"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf([&] { RunWatershed(src, dest, c.first, c.last, c.coreLimit, c.minArea); }),
                  std::string("[Watershed] ") + c.message);
    }
    EXPECT_EQ(ErrorOf([&] { RunWatershed(empty, dest, 0, 3, 0, 0); }), "[Watershed] src is not initialised");
    auto same = src;
    EXPECT_EQ(ErrorOf([&] { RunWatershed(same, same, 0, 3, 0, 0); }), "[Watershed] src and dest are the same image");
    EXPECT_EQ(Values(same), Values(src));
    EXPECT_EQ(Values(dest), Values(WatershedGrid<TypeParam>({{7}})));
}

// Isolated pixels each start a basin: 32766 is the last label an Int16Image can take.
TEST(WatershedInt16Test, RunsOutOfLabels) {
    Int16Image src(365, 365);
    for (int y = 0; y < 365; ++y)
        for (int x = 0; x < 365; ++x) src.GetFirstPixelPtr()[y * 365 + x] = static_cast<short>(x % 2 && y % 2 ? 0 : 5);
    Int16Image dest;
    EXPECT_EQ(ErrorOf([&] { RunWatershed(src, dest, 0, 0, 0, 1); }),
              "[Watershed] too many candidate labels, advice: use Int32Image");
    const auto labels = Values(dest);
    EXPECT_EQ(*std::max_element(labels.begin(), labels.end()), 32766);
}

// The generator's sequence from its start-up state, and its running on from call to call: a
// shuffled level of three pixels draws twice (entries 0 and 2).
TEST(WatershedRandomTest, SequenceRunsOnAcrossCalls) {
    XorShift96 fresh;
    EXPECT_EQ(fresh.Next(), 1588437975u);
    EXPECT_EQ(fresh.Next(), 2268752316u);
    EXPECT_EQ(fresh.Next(), 3071397075u);

    XorShift96 expected = WatershedRandom();
    expected.Next();
    expected.Next();
    Int16Image dest;
    RunWatershed(WatershedGrid<Int16Image>({{0, 0, 0, 0, 0}, {0, 4, 4, 4, 0}, {0, 0, 0, 0, 0}}), dest, 0, 4, 0, 0);
    EXPECT_EQ(WatershedRandom().Next(), expected.Next());
}

// Only the labelling inside may run on the team: with the generator set back, one thread and
// several give the same labels.
TYPED_TEST(WatershedTest, SameLabelsOnOneAndAllThreads) {
    TypeParam src(96, 80);
    for (std::int64_t i = 0; i < src.NrPixels(); ++i)
        src.GetFirstPixelPtr()[i] = static_cast<typename TypeParam::PixelType>((i * 7919 + (i / 80) * 31) % 23);
    struct Params {
        int first, last, coreLimit, minArea;
    };
    for (const Params& p : {Params{0, 22, 3, 0}, Params{22, 0, 18, 0}, Params{0, 22, 0, 12}, Params{2, 20, 5, 7}}) {
        const XorShift96 start = WatershedRandom();
        TypeParam results[2];
        for (bool parallel : {false, true}) {
            korv_test::ParallelMode mode(parallel);
            WatershedRandom() = start;
            RunWatershed(src, results[parallel], p.first, p.last, p.coreLimit, p.minArea);
        }
        EXPECT_TRUE(korv_test::SameBytes(results[0], results[1])) << p.first << " " << p.last << " " << p.coreLimit;
    }
}

namespace {

// The flooding written the plain way: a bucket per level, each pixel's distinct labels gathered in
// neighbour order, a list per label.
template <class Img>
auto PlainFlood(const Img& src, int first, int last, int coreLimit, int minArea, XorShift96 random) {
    using T = typename Img::PixelType;
    const int height = src.GetHeight(), width = src.GetWidth();
    const T* levels = src.GetFirstPixelPtr();
    const int lo = std::min(coreLimit, last), hi = std::max(coreLimit, last);
    std::vector<std::vector<int>> buckets(hi + 1);
    for (int y = 1; y < height - 1; ++y)
        for (int x = 1; x < width - 1; ++x) {
            const int v = levels[y * width + x];
            if (v >= lo && v <= hi) buckets[v].push_back(y * width + x);
        }
    const int half = (hi - lo) / 2;
    for (int v = coreLimit <= last ? last - half : last; v <= (coreLimit <= last ? last : last + half); ++v) {
        auto& bucket = buckets[v];
        const auto count = static_cast<std::uint32_t>(bucket.size());
        for (std::uint32_t i = 0; i < count; i += 2) std::swap(bucket[i], bucket[random.Next() % count]);
    }
    Img labels(height, width);
    int counter = 1;
    if (minArea > 0 && coreLimit == first) {
        std::fill(labels.GetFirstPixelPtr(), labels.GetFirstPixelPtr() + labels.NrPixels(), T(0));
    } else {
        const int coreLo = std::min(first, coreLimit), coreHi = std::max(first, coreLimit);
        for (std::int64_t i = 0; i < labels.NrPixels(); ++i)
            labels.GetFirstPixelPtr()[i] = static_cast<T>(levels[i] >= coreLo && levels[i] <= coreHi);
        counter = LabelBlobs(labels, Connected::EightConnected) + 1;
    }
    T* l = labels.GetFirstPixelPtr();
    std::vector<std::vector<int>> lists(counter);
    auto relabel = [&](int from, int to) {
        for (int q : lists[from]) l[q] = static_cast<T>(to);
    };
    const int step = coreLimit <= last ? 1 : -1;
    for (int v = coreLimit;; v += step) {
        for (int p : buckets[v]) {
            std::vector<int> found;
            const int w = width;
            for (int q : {p - w, p - 1, p + 1, p + w, p - w - 1, p - w + 1, p + w - 1, p + w + 1})
                if (l[q] > 0 && std::find(found.begin(), found.end(), l[q]) == found.end()) found.push_back(l[q]);
            if (minArea == 0) {
                l[p] = found.size() == 1 ? static_cast<T>(found[0]) : T(-1);
                continue;
            }
            std::vector<int> large;
            for (int f : found)
                if (static_cast<int>(lists[f].size()) > minArea) large.push_back(f);
            if (found.empty()) {
                l[p] = static_cast<T>(counter++);
                lists.push_back({p});
            } else if (large.size() >= 2) {
                l[p] = T(-1);
            } else if (large.size() == 1) {
                for (int f : found)
                    if (f != large[0]) relabel(f, large[0]);
                l[p] = static_cast<T>(large[0]);
            } else {
                for (std::size_t i = 1; i < found.size(); ++i) {
                    relabel(found[i], found[0]);
                    lists[found[0]].insert(lists[found[0]].end(), lists[found[i]].begin(), lists[found[i]].end());
                    lists[found[i]].clear();
                }
                l[p] = static_cast<T>(found[0]);
                lists[found[0]].push_back(p);
            }
        }
        if (v == last) break;
    }
    return Values(labels);
}

}  // namespace

// Random reliefs, flooded up and down, from cores and freely: every label as the plain flooding
// gives it, with the generator at the same state.
TYPED_TEST(WatershedTest, MatchesThePlainFlooding) {
    std::mt19937 random(7);
    TypeParam src(37, 53);
    for (std::int64_t i = 0; i < src.NrPixels(); ++i)
        src.GetFirstPixelPtr()[i] = static_cast<typename TypeParam::PixelType>(random() % 25);
    struct Params {
        int first, last, coreLimit, minArea;
    };
    for (const Params& p : {Params{0, 24, 4, 0}, Params{24, 0, 20, 0}, Params{0, 24, 0, 0}, Params{3, 24, 3, 5},
                            Params{0, 24, 6, 9}, Params{24, 2, 24, 4}, Params{24, 0, 12, 30}}) {
        const XorShift96 start = WatershedRandom();
        TypeParam dest;
        RunWatershed(src, dest, p.first, p.last, p.coreLimit, p.minArea);
        EXPECT_EQ(Values(dest), PlainFlood(src, p.first, p.last, p.coreLimit, p.minArea, start))
            << p.first << " " << p.last << " " << p.coreLimit << " " << p.minArea;
    }
}
