// Every blob of a labelled image matched, and a matcher evaluated on a class image set.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "classifiers/sets/class_image_set.h"
#include "ops/blobs/label_blobs.h"
#include "ops/matching/blob_matcher.h"
#include "parallel/parallel_loop.h"
#include "tests/ops/matching/matching_test_support.h"
#include "tests/support/error_text.h"

namespace {

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::Filled;
using korv_test::Picture;

// Runs a matcher over small labelled images and image sets whose answers can be worked out by eye,
// and checks the results, tables and error texts. The typed tests repeat for four integer image
// classes and use the SquareAndBar matcher, where the square is pattern 0 and the bar pattern 1.
// FindPatterns fills one table indexed by label and one list of labels per pattern; Texts and
// PatTabToStr turn these into strings to compare. A separate test on a random field requires one
// thread and shared loops to give identical results.
template <class Img>
class FindPatterns : public ::testing::Test {};
TYPED_TEST_SUITE(FindPatterns, korv_test::MatchImageClasses);

// Ids follow the order of the AddPattern calls, and the expected tables rely on it: swapping the
// two calls would swap 0 and 1 in them.
template <class Img>
BlobMatcher<Img> SquareAndBar() {
    BlobMatcher<Img> m(8, 0, 0, 0);
    m.AddPattern(Filled<Img>(2, 2), "square");
    m.AddPattern(Filled<Img>(1, 3), "bar");
    return m;
}

// A row reads pattern id, error, confidence, angle; a label without an accepted match gives "-1 0
// 0 0".
std::vector<std::string> Texts(const MatchResultTab& tab) {
    std::vector<std::string> texts;
    for (const MatchResult& m : tab) texts.push_back(MatchResultToStr(m));
    return texts;
}

// A bar (label 1) and a square (label 2), labelled by LabelBlobs.
TYPED_TEST(FindPatterns, LabelTableAndPatternLists) {
    auto image = Picture<TypeParam>({"111.11", "....11", "......"});
    LabelBlobs(image, Connected::EightConnected);
    MatchResultTab labelTab;
    PatTab patTab;
    EXPECT_EQ(SquareAndBar<TypeParam>().FindPatterns(image, 1, 0, 0, 0, labelTab, patTab), 2);
    // The index is the label, so entry 0 is the background. Label 1, the bar, matched pattern 1
    // and label 2 matched pattern 0.
    EXPECT_EQ(Texts(labelTab), (std::vector<std::string>{"-1 0 0 0", "1 0 1 0", "0 0 1 0"}));
    // The number of patterns comes first, then one line of labels per pattern: the square holds
    // label 2, the bar label 1.
    EXPECT_EQ(PatTabToStr(patTab), "2\n2 \n1 \n");
}

TYPED_TEST(FindPatterns, GapsSinglePixelsAndThresholds) {
    // Labels 1 (a single pixel), 3 (a bar) and 5 (a square); 2 and 4 are missing.
    auto image = Picture<TypeParam>({"1...333", ".......", "55.....", "55....."});
    // The digits already are the labels, so LabelBlobs is not run; setting the connectivity is
    // what makes the image count as labelled.
    image.SetConnected(Connected::FourConnected);
    const BlobMatcher<TypeParam> m = SquareAndBar<TypeParam>();
    MatchResultTab labelTab;
    PatTab patTab;
    // With 8 rotations one shift is 2pi / 8 = 0.785398. Shift 7 is therefore reported as
    // -0.785398, a little outside the requested -0.5 .. 0.5.
    EXPECT_EQ(m.FindPatterns(image, 0, 0, -0.5f, 0.5f, labelTab, patTab), 2);
    // Every shift fits the square equally: the first examined, 7, stays.
    EXPECT_EQ(Texts(labelTab), (std::vector<std::string>{"-1 0 0 0", "-1 0 0 0", "-1 0 0 0", "1 0 1 0", "-1 0 0 0",
                                                         "0 0 1 -0.785398"}));
    EXPECT_EQ(PatTabToStr(patTab), "2\n5 \n3 \n");
    // A negative maxError accepts nothing; so does a confidence above every blob's.
    EXPECT_EQ(m.FindPatterns(image, -1, 0, 0, 0, labelTab, patTab), 0);
    // The lists of the previous call are gone, yet each pattern keeps its own, now empty, line.
    EXPECT_EQ(PatTabToStr(patTab), "2\n\n\n");
    EXPECT_EQ(m.FindPatterns(image, 1, 1.5f, 0, 0, labelTab, patTab), 0);
    // The error equal to maxError and the confidence equal to minConfidence are accepted.
    EXPECT_EQ(m.FindPatterns(image, 0, 1, 0, 0, labelTab, patTab), 2);
}

TYPED_TEST(FindPatterns, NoBlobsAndFailures) {
    const BlobMatcher<TypeParam> m = SquareAndBar<TypeParam>();
    MatchResultTab labelTab;
    PatTab patTab;
    auto empty = Picture<TypeParam>({"....", "...."});
    empty.SetConnected(Connected::EightConnected);
    EXPECT_EQ(m.FindPatterns(empty, 1, 0, 0, 0, labelTab, patTab), 0);
    // The table has highest label + 1 entries, so an image without blobs still gives the
    // background entry.
    EXPECT_EQ(labelTab.size(), 1u);
    EXPECT_EQ(PatTabToStr(patTab), "2\n\n\n");

    // Drawn digits alone are not enough: without SetConnected the image is refused, and the later
    // cases need the call below to get past that.
    auto image = Picture<TypeParam>({"1..22", "....."});
    EXPECT_EQ(ErrorOf([&] { m.FindPatterns(image, 1, 0, 0, 0, labelTab, patTab); }),
              "[GrayScaleBlobAnalysis] labelledImage is not labeled");
    image.SetConnected(Connected::EightConnected);
    EXPECT_EQ(ErrorOf([&] { m.FindPatterns(TypeParam(), 1, 0, 0, 0, labelTab, patTab); }),
              "[MaxPixel] image is not initialised");
    // The errors of AllMatches, recorded on the loop's threads and raised once after it.
    EXPECT_EQ(ErrorOf([&] { BlobMatcher<TypeParam>(8, 0, 0, 0).FindPatterns(image, 1, 0, 0, 0, labelTab, patTab); }),
              "[BlobMatcher::AllMatches] no patterns added yet");
    // Both angles are in range here, but begin 1 lies after end 0; the next case has the order
    // right and 7 beyond 2pi, about 6.28.
    EXPECT_EQ(ErrorOf([&] { m.FindPatterns(image, 1, 0, 1, 0, labelTab, patTab); }),
              "[BlobMatcher::AllMatches] beginAngle must smaller or equal to endAngle and both in range [-2pi..2pi]");
    EXPECT_EQ(ErrorOf([&] { m.FindPatterns(image, 1, 0, 0, 7, labelTab, patTab); }),
              "[BlobMatcher::AllMatches] beginAngle and endAngle should be in range [-2pi..2pi]");
    // Only single pixels: nothing is matched, so nothing fails.
    auto singles = Picture<TypeParam>({"1.2.3"});
    singles.SetConnected(Connected::EightConnected);
    // The missing patterns and the angles of 9 would each be refused by AllMatches, which is not
    // reached for blobs of one pixel.
    EXPECT_EQ(BlobMatcher<TypeParam>(8, 0, 0, 0).FindPatterns(singles, 1, 0, 9, 9, labelTab, patTab), 0);
}

TEST(FindPatternsThreads, OneThreadAndAllCoresAgree) {
    // 20 x 15 cells give 300 blobs, so the labels exceed the 255 a byte pixel can hold. With 9
    // pixels per cell the image is 180 wide and 135 high.
    const Int16Image image = korv_test::RandomBlobField<Int16Image>(20, 15, 9, 77);
    BlobMatcher<Int16Image> m(24, 1.5f, 8, 0);
    for (int i = 0; i < 12; ++i) {
        // A field of one cell is a single random shape; the seed changes with i so that the
        // patterns differ.
        Int16Image cut = korv_test::RandomBlobField<Int16Image>(1, 1, 9, 100 + static_cast<std::uint32_t>(i));
        for (std::int64_t p = 0; p < cut.NrPixels(); ++p) cut.GetFirstPixelPtr()[p] = cut.GetFirstPixelPtr()[p] != 0;
        m.AddPattern(cut, "p" + std::to_string(i));
    }
    MatchResultTab serialLabels, parallelLabels;
    PatTab serialPats, parallelPats;
    std::int32_t serial = 0, parallel = 0;
    {
        // The scope matters: its end restores the thread count before the parallel run below.
        korv_test::Threads one(1);
        serial = m.FindPatterns(image, 0.3f, 0.05f, -3, 3, serialLabels, serialPats);
    }
    // The limit stays in force after the test unless it is put back, so it is saved here and
    // restored right after the call.
    const std::int64_t saved = SmallLoopLimit();
    SetSmallLoopLimit(0);  // every loop shares its pieces
    parallel = m.FindPatterns(image, 0.3f, 0.05f, -3, 3, parallelLabels, parallelPats);
    SetSmallLoopLimit(saved);
    // Without this, two runs that found nothing would agree and prove nothing.
    EXPECT_GT(serial, 0);
    EXPECT_EQ(serial, parallel);
    EXPECT_EQ(serialLabels, parallelLabels);
    EXPECT_EQ(serialPats, parallelPats);
    // AllMatches alone too.
    MatchResultTab a, b;
    Int16Image blob = Filled<Int16Image>(5, 4);
    // The missing corner breaks the rectangle's symmetry under a half turn, so fewer rotations
    // tie.
    blob.PixelAt(0, 0) = 0;
    float ca = 0, cb = 0;
    {
        korv_test::Threads one(1);
        ca = m.AllMatches(blob, -6, 6, a);
    }
    SetSmallLoopLimit(0);
    cb = m.AllMatches(blob, -6, 6, b);
    SetSmallLoopLimit(saved);
    EXPECT_EQ(ca, cb);
    EXPECT_EQ(a, b);
}

// Sets are not copied: each test fills its own.
template <class Img>
void AddSquaresAndBars(QZ_BPN::ClassImageSet<Img>& cis) {
    // Classes are added in the order of SquareAndBar's patterns, so class ids and pattern ids mean
    // the same shapes.
    cis.AddClass("square");
    cis.AddClass("bar");
    cis.AddImage("square", Filled<Img>(2, 2));
    cis.AddImage("square", Filled<Img>(3, 3));
    cis.AddImage("bar", Filled<Img>(1, 3));
    cis.AddImage("bar", Filled<Img>(2, 2));  // a square among the bars
}

TYPED_TEST(FindPatterns, EvaluateClassImageSet) {
    const BlobMatcher<TypeParam> m = SquareAndBar<TypeParam>();
    CisEvalTab results;
    // Starts at a value no mean error can have, so the 0 expected below must have been written by
    // the call.
    float meanError = -1;
    QZ_BPN::ClassImageSet<TypeParam> cis("shapes", 0, 0);
    AddSquaresAndBars(cis);
    const float maxError = m.EvaluateClassImageSet(cis, 0, 0, results, meanError);
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(maxError, 0.0f);
    EXPECT_EQ(meanError, 0.0f);
    EXPECT_EQ(results[2].classId, 1);
    EXPECT_EQ(results[2].imageIndex, 0);
    EXPECT_EQ(results[3].imageIndex, 1);
    // Entries run class by class, so entry 3 is the 2 x 2 square filed under the bars. Its best
    // pattern is 0 although its class is 1, and the errors stay 0: they measure the fit, not
    // whether the class is right.
    EXPECT_EQ(results[3].matches[0].patternId, 0);
    EXPECT_EQ(results[3].confidence, 1.0f);
    // A blob that fits neither pattern well: the best error of the image counts.
    cis.AddImage("bar", Picture<TypeParam>({"1111111"}));
    EXPECT_GT(m.EvaluateClassImageSet(cis, 0, 0, results, meanError), 0.0f);
    // The call refills the table. The other four images have error 0, so the mean is the long
    // bar's best error, kept in matches[0], divided by 5.
    EXPECT_FLOAT_EQ(meanError, results[4].matches[0].error / 5);
}

TYPED_TEST(FindPatterns, EvaluateClassImageSetRefusals) {
    CisEvalTab results;
    float meanError = 0;
    QZ_BPN::ClassImageSet<TypeParam> cis("shapes", 0, 0);
    AddSquaresAndBars(cis);
    EXPECT_EQ(ErrorOf([&] { BlobMatcher<TypeParam>(8, 0, 0, 0).EvaluateClassImageSet(cis, 0, 0, results, meanError); }),
              "[BlobMatcher::EvaluateClassImageSet] no patterns added yet");
    // Three classes now face two patterns, and the counts must be equal.
    cis.AddClass("ring");
    EXPECT_EQ(ErrorOf([&] { SquareAndBar<TypeParam>().EvaluateClassImageSet(cis, 0, 0, results, meanError); }),
              "[BlobMatcher::EvaluateClassImageSet] nr of patterns do not match number of classes in CIS");
    // A class without images adds no entry.
    BlobMatcher<TypeParam> three = SquareAndBar<TypeParam>();
    three.AddPattern(Picture<TypeParam>({"111", "1.1", "111"}), "ring");
    EXPECT_EQ(ErrorOf([&] { three.EvaluateClassImageSet(cis, 0, 0, results, meanError); }), korv_test::kNoError);
    EXPECT_EQ(results.size(), 4u);
    // The first set has three classes by now and would fail on the count before any angle is
    // looked at.
    QZ_BPN::ClassImageSet<TypeParam> two("shapes", 0, 0);
    AddSquaresAndBars(two);
    EXPECT_EQ(ErrorOf([&] { SquareAndBar<TypeParam>().EvaluateClassImageSet(two, 1, 0, results, meanError); }),
              "[BlobMatcher::AllMatches] beginAngle must smaller or equal to endAngle and both in range [-2pi..2pi]");
    // No images at all: 0 / 0.
    QZ_BPN::ClassImageSet<TypeParam> empty("none", 0, 0);
    empty.AddClass("a");
    BlobMatcher<TypeParam> one(8, 0, 0, 0);
    one.AddPattern(Filled<TypeParam>(2, 2), "a");
    // One pattern for one class passes the count check. The maximum then stays at 0, while the
    // mean is not a number and has to be tested with isnan.
    EXPECT_EQ(one.EvaluateClassImageSet(empty, 0, 0, results, meanError), 0.0f);
    EXPECT_TRUE(std::isnan(meanError));
}

}  // namespace
