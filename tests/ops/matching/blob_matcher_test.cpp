// The pattern set of a blob matcher and the matching of one blob against it.

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

#include "ops/matching/blob_matcher.h"
#include "tests/ops/matching/matching_test_support.h"
#include "tests/support/error_text.h"

namespace {

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::Filled;
using korv_test::Picture;

// An empty fixture that only carries the image class, so each test below runs once per class in
// the shared list.
template <class Img>
class Matcher : public ::testing::Test {};
TYPED_TEST_SUITE(Matcher, korv_test::MatchImageClasses);

// Builds the matcher many tests start from: 8 rotations, the bar of 1 x 3 under id 0 and the
// square of 2 x 2 under id 1. The order of the two calls fixes the ids that the tests rely on.
template <class Img>
BlobMatcher<Img> BarAndSquare() {
    BlobMatcher<Img> m(8, 0, 0, 0);
    m.AddPattern(Filled<Img>(1, 3), "bar");
    m.AddPattern(Filled<Img>(2, 2), "square");
    return m;
}

TYPED_TEST(Matcher, IdsFollowAdditionAndCloseGapsOnRemoval) {
    BlobMatcher<TypeParam> m(8, 0, 0, 0);
    EXPECT_EQ(m.AddPattern(Filled<TypeParam>(1, 3), "A"), 0);
    EXPECT_EQ(m.AddPattern(Filled<TypeParam>(2, 2), "B"), 1);
    EXPECT_EQ(m.AddPattern(Filled<TypeParam>(3, 1), "C"), 2);
    // Ids are positions: without B, C moves from 2 to 1, and its signature's stored id and its
    // image must move along. The next pattern then gets 2, the current count, and not 3.
    m.RemovePattern("B");
    EXPECT_EQ(m.PatternId("A"), 0);
    EXPECT_EQ(m.PatternId("C"), 1);
    EXPECT_EQ(m.PatternSignature(1).id, 1);
    EXPECT_EQ(m.PatternImage(1).GetHeight(), 3);
    EXPECT_EQ(m.AddPattern(Filled<TypeParam>(2, 2), "D"), 2);
    EXPECT_EQ(m.PatternIdToName(2), "D");
    EXPECT_EQ(m.NrOfPatterns(), 3);
}

TYPED_TEST(Matcher, RefusalsLeaveThePatternsAlone) {
    BlobMatcher<TypeParam> m = BarAndSquare<TypeParam>();
    // Each action runs on the same matcher m, held by reference, so a refused call that left
    // something behind would show in the count and the id checked after the loop. The ids in use
    // are 0 and 1, which makes 2 and -1 the nearest ones out of range. Looking up an image by an
    // unknown name reports PatternId's text, as the name is turned into an id first.
    const std::vector<std::pair<std::string, std::function<void()>>> cases{
        {"[BlobMatcher::AddPattern] image is not initialised", [&] { m.AddPattern(TypeParam(), "x"); }},
        {"[BlobMatcher::AddPattern] name of image must be a non empty string",
         [&] { m.AddPattern(Filled<TypeParam>(1, 2), ""); }},
        {"[BlobMatcher::AddPattern] no object pixels found in image",
         [&] { m.AddPattern(Picture<TypeParam>({"..", ".."}), "x"); }},
        {"[BlobMatcher::AddPattern] pattern name already exits", [&] { m.AddPattern(Filled<TypeParam>(1, 2), "bar"); }},
        {"[BlobMatcher::DvaSignature] blob must be bigger then 1 pixel",
         [&] { m.AddPattern(Picture<TypeParam>({".1"}), "x"); }},
        {"[BlobMatcher::Calc_COG] image must be a binary", [&] { m.AddPattern(Picture<TypeParam>({"12"}), "x"); }},
        {"[BlobMatcher::RemovePattern] unkown pattern name", [&] { m.RemovePattern("x"); }},
        {"[PatternMatcher::PatternId] unkown pattern name", [&] { m.PatternId("x"); }},
        {"[PatternMatcher::PatternId] unkown pattern name", [&] { m.PatternImage("x"); }},
        {"[PatternIdToName] unkown pattern Id", [&] { m.PatternIdToName(2); }},
        {"[BlobMatcher::PatternImage] id not in range", [&] { m.PatternImage(2); }},
        {"[BlobMatcher::PatternImage] id not in range", [&] { m.PatternImage(-1); }},
    };
    for (const auto& [text, action] : cases) EXPECT_EQ(ErrorOf(action), text);
    EXPECT_EQ(m.NrOfPatterns(), 2);
    EXPECT_EQ(m.PatternId("square"), 1);
    // Without patterns every id is out of range, but the more telling message must win, so this
    // check comes before the range check.
    EXPECT_EQ(ErrorOf([] { BlobMatcher<TypeParam>(8, 0, 0, 0).PatternImage(0); }),
              "[BlobMatcher::PatternImage] No patterns added yet");
}

TYPED_TEST(Matcher, PatternImagesAreWholeCopiesWithTheirConnectivity) {
    BlobMatcher<TypeParam> m(8, 0, 0, 0);
    auto image = Picture<TypeParam>({"....", ".11.", "...."});
    // Set before the pattern is added, so that the copy has a connectivity to take over. The empty
    // border must come back as well: the stored image is not cut to the blob's box.
    image.SetConnected(Connected::FourConnected);
    m.AddPattern(image, "p");
    EXPECT_EQ(m.PatternImage("p"), image);
    EXPECT_EQ(m.PatternImage(0).GetConnected(), Connected::FourConnected);
}

TYPED_TEST(Matcher, ChangeParametersRebuildsEverySignatureUnderItsName) {
    BlobMatcher<TypeParam> m = BarAndSquare<TypeParam>();
    // The signatures depend on the parameters, so each is computed anew from its stored image; ids
    // and names stay. A signature holds one radius and one fill mask per rotation, hence 16 of
    // each.
    m.ChangeParameters(16, 1.5f, 8, 0);
    EXPECT_EQ(m.GetNrOfRotations(), 16);
    EXPECT_EQ(m.PatternId("bar"), 0);
    EXPECT_EQ(m.PatternId("square"), 1);
    EXPECT_EQ(m.PatternSignature(1).radii.size(), 16u);
    EXPECT_EQ(m.PatternSignature(1).fillMasks.size(), 16u);
    // The refused change carries the constructor's text, and it must leave the old state whole:
    // still 16 rotations and both patterns.
    EXPECT_EQ(ErrorOf([&] { m.ChangeParameters(2, 0, 0, 0); }), "[BlobMatcher::BlobMatcher] nrOfRotations should be >= 3");
    EXPECT_EQ(m.GetNrOfRotations(), 16);
    EXPECT_EQ(m.NrOfPatterns(), 2);
}

// The bar against the bar (error 0, scale 1) and the square (three of eight bins differ by 1:
// sqrt(3/8), scale 1 / 0.70710677).
TYPED_TEST(Matcher, BarAgainstBothPatternsAtAngleZero) {
    const BlobMatcher<TypeParam> m = BarAndSquare<TypeParam>();
    MatchResultTab matches;
    // The results are sorted by error, so the exact fit comes first, and a best error of 0 against
    // a second one above 0 gives full confidence.
    EXPECT_EQ(m.AllMatches(Filled<TypeParam>(1, 3), 0, 0, matches), 1.0f);
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0], (MatchResult{0, 0, 1, 0}));
    EXPECT_EQ(matches[1].patternId, 1);
    EXPECT_EQ(matches[1].error, std::sqrt(3.0f / 8));
    // The fields are printed in the order id, error, scale, angle: sqrt(0.375) = 0.612372 and 1 /
    // 0.70710677 = 1.41421.
    EXPECT_EQ(MatchResultToStr(matches[1]), "1 0.612372 1.41421 0");
    float confidence = 0, error = 0, scale = 0, angle = 0;
    // The blob on a larger canvas is the same blob.
    EXPECT_EQ(m.BestMatch(Picture<TypeParam>({".....", ".111.", "....."}), 0, 0, confidence, error, scale, angle), 0);
    EXPECT_EQ(confidence, 1.0f);
    EXPECT_EQ(error, 0.0f);
    EXPECT_EQ(scale, 1.0f);
}

TYPED_TEST(Matcher, ConfidenceOfOneAndOfTwoEqualFits) {
    BlobMatcher<TypeParam> one(8, 0, 0, 0);
    one.AddPattern(Filled<TypeParam>(2, 2), "square");
    MatchResultTab matches;
    // With one pattern there is no second fit to compare with, so the confidence is 1 even though
    // a bar fits a square badly. Confidence tells how clearly the best pattern wins, not how well
    // it fits.
    EXPECT_EQ(one.AllMatches(Filled<TypeParam>(1, 3), -1, 1, matches), 1.0f);
    EXPECT_EQ(matches.size(), 1u);
    // Two equal patterns: both errors 0, and two equal errors above 2^-23: confidence 0.
    one.AddPattern(Filled<TypeParam>(3, 3), "big square");
    EXPECT_EQ(one.AllMatches(Filled<TypeParam>(3, 3), -1, 1, matches), 0.0f);
    EXPECT_EQ(matches[1].error, 0.0f);
    EXPECT_EQ(one.AllMatches(Filled<TypeParam>(4, 4), -1, 1, matches), 0.0f);
    // Both patterns are squares and differ from the bar alike, each with the error sqrt(3/8) =
    // 0.61, so neither wins and the confidence is 0.
    EXPECT_EQ(one.AllMatches(Filled<TypeParam>(1, 3), 0, 0, matches), 0.0f);
    EXPECT_GT(matches[0].error, 0.5f);
    // Equal errors keep the order of the ids.
    EXPECT_EQ(matches[0].patternId, 0);
}

TYPED_TEST(Matcher, AngleRangeAndOrder) {
    const BlobMatcher<TypeParam> m = BarAndSquare<TypeParam>();
    const std::string range = "[BlobMatcher::AllMatches] beginAngle and endAngle should be in range [-2pi..2pi]";
    const std::string order =
        "[BlobMatcher::AllMatches] beginAngle must smaller or equal to endAngle and both in range [-2pi..2pi]";
    struct Case {
        float begin, end;
        std::string error;
    };
    // The float 6.2831855f lies just above 2 pi and is refused, while its lower neighbour
    // 6.283185f is still inside. Equal ends are allowed. NaN compares false with everything, so
    // the range check must be one that refuses it too. In the last case both angles are in range
    // and only their order is wrong.
    const std::vector<Case> cases{
        {-6.283185f, 6.283185f, korv_test::kNoError},
        {0.5f, 0.5f, korv_test::kNoError},
        {0, 6.2831855f, range},
        {-6.2831855f, 0, range},
        {0, 6.2832f, range},
        {std::nanf(""), 0, range},
        {1.0f, 0.5f, order},
    };
    const auto bar = Filled<TypeParam>(1, 3);
    for (const Case& c : cases) {
        MatchResultTab matches;
        EXPECT_EQ(ErrorOf([&] { m.AllMatches(bar, c.begin, c.end, matches); }), c.error) << c.begin << " " << c.end;
        float confidence, error, scale, angle;
        // BestMatch must refuse the same angles with the same text, AllMatches' name included.
        EXPECT_EQ(ErrorOf([&] { m.BestMatch(bar, c.begin, c.end, confidence, error, scale, angle); }), c.error);
    }
    MatchResultTab matches;
    EXPECT_EQ(ErrorOf([&] { BlobMatcher<TypeParam>(8, 0, 0, 0).AllMatches(bar, 0, 0, matches); }),
              "[BlobMatcher::AllMatches] no patterns added yet");
    // A blob to be matched needs more than one pixel, just as a pattern does; the message is the
    // one AddPattern gives.
    EXPECT_EQ(ErrorOf([&] { m.AllMatches(Picture<TypeParam>({"1."}), 0, 0, matches); }),
              "[BlobMatcher::DvaSignature] blob must be bigger then 1 pixel");
}

// BestMatch is the first entry of AllMatches; a rotated copy fits its pattern at that rotation.
TYPED_TEST(Matcher, BestMatchIsTheFirstEntry) {
    BlobMatcher<TypeParam> m(36, 0, 0, 0);
    m.AddPattern(Picture<TypeParam>({"1111111", "11....."}), "L");
    m.AddPattern(Picture<TypeParam>({"111", "111", "111"}), "square");
    m.AddPattern(Picture<TypeParam>({"1111111"}), "bar");
    // The L turned by a quarter clockwise: its long row becomes the right column and its short
    // second row ends up at the top left. The square and the bar are there as wrong answers.
    const auto turned = Picture<TypeParam>({"11", "11", ".1", ".1", ".1", ".1", ".1"});
    MatchResultTab matches;
    const float confidence = m.AllMatches(turned, 0, 6.2831f, matches);  // every shift
    float c = 0, error = 0, scale = 0, angle = 0;
    // The comparisons with the first entry are exact, without a tolerance, so both methods must
    // reach their numbers by the same float calculation.
    EXPECT_EQ(m.BestMatch(turned, 0, 6.2831f, c, error, scale, angle), matches[0].patternId);
    EXPECT_EQ(matches[0].patternId, 0);
    EXPECT_EQ(c, confidence);
    EXPECT_EQ(error, matches[0].error);
    EXPECT_EQ(scale, matches[0].scale);
    EXPECT_EQ(angle, matches[0].angle);
    // A quarter turn: the rows grow downward, so the copy turned clockwise on the screen lies
    // at +pi/2 from the pattern, within a bin of 10 degrees.
    EXPECT_NEAR(std::fabs(angle), std::numbers::pi / 2, 0.18);
    EXPECT_NEAR(scale, 1.0f, 1e-5);
}

TYPED_TEST(Matcher, RandomSamplesWeighInTheArea) {
    // The same outline, once hollow: the contour signatures agree, the samples do not.
    BlobMatcher<TypeParam> m(16, 0, 0, 50);
    m.AddPattern(Filled<TypeParam>(7, 7), "full");
    m.AddPattern(Picture<TypeParam>({"1111111", "1.....1", "1.....1", "1.....1", "1.....1", "1.....1", "1111111"}),
                 "hollow");
    MatchResultTab matches;
    // A bin is 2 pi / 16 = 0.39 wide, so the range from -0.2 to 0.2 holds no turn but 0 and the
    // square can't fit by a quarter turn.
    m.AllMatches(Filled<TypeParam>(7, 7), -0.2f, 0.2f, matches);
    EXPECT_EQ(matches[0].patternId, 0);
    // The full square agrees with itself at every sample, so its error is exactly 0 whatever
    // samples are drawn; the hollow one must miss some of them.
    EXPECT_EQ(matches[0].error, 0.0f);
    EXPECT_GT(matches[1].error, 0.0f);
}

}  // namespace
