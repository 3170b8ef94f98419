// The report of pm_evaluatecis at its three detail levels, on a two-class set of squares and bars
// with one bar that is a square.

#include <gtest/gtest.h>

#include <sstream>

#include "classifiers/sets/class_image_set.h"
#include "commands/matching/pm_cmd_rows.h"
#include "ops/matching/blob_matcher.h"

namespace {

using namespace QZ_Korvcore_V3;

ByteImage Filled(int h, int w) {
    ByteImage image(h, w);
    for (std::int64_t i = 0; i < image.NrPixels(); ++i) image.GetFirstPixelPtr()[i] = 1;
    return image;
}

class EvaluationReport : public ::testing::Test {
protected:
    void SetUp() override {
        BlobMatcher<ByteImage> m(8, 0, 0, 0);
        m.AddPattern(Filled(2, 2), "square");
        m.AddPattern(Filled(1, 3), "bar");
        QZ_BPN::ClassImageSet<ByteImage> cis("shapes", 0, 0);
        cis.AddClass("square");
        cis.AddClass("bar");
        cis.AddImage("square", Filled(3, 3));
        cis.AddImage("bar", Filled(1, 3));
        cis.AddImage("bar", Filled(2, 2));
        maxError = m.EvaluateClassImageSet(cis, 0, 0, results, meanError);
    }

    std::string Report(const std::string& details, double minConfidence) const {
        std::ostringstream os;
        WriteEvaluationReport(details, minConfidence, results, maxError, meanError, os);
        return os.str();
    }

    CisEvalTab results;
    float maxError = 0, meanError = 0;
};

// The square among the bars fits the square pattern: class 1, pattern 0, index 1, confidence 1,
// error 0, scale 1, angle 0; HighDetails adds
// the error against each pattern by id: 0, then sqrt(3/8).
TEST_F(EvaluationReport, ThreeDetailLevels) {
    EXPECT_EQ(Report("NoDetails", 0.5), "0 0 1 0\n");
    EXPECT_EQ(Report("Verbose", 0.5), "0 0 1 0\n");
    EXPECT_EQ(Report("LowDetails", 0.5), "0 0 1 0\n1 0 1 1 0 1 0\n");
    EXPECT_EQ(Report("HighDetails", 0.5), "0 0 1 0\n1 0 1 1 0 1 0 0 0.612372\n");
    // A confidence of 1 is low beside 1.5: the two images fitted rightly are listed after the
    // misclassified one, class by class (the 3 x 3 square at twice the pattern's size).
    EXPECT_EQ(Report("LowDetails", 1.5),
              "0 0 1 2\n1 0 1 1 0 1 0\n0 0 0 1 0 2 0\n1 1 0 1 0 1 0\n");
    EXPECT_EQ(Report("highdetails", 1.5), "0 0 1 2\n");
    // Equal is not low.
    EXPECT_EQ(Report("NoDetails", 1.0), "0 0 1 0\n");
}

TEST_F(EvaluationReport, FirstLineInTheAnswersPrecision) {
    std::ostringstream os;
    os.precision(3);
    WriteEvaluationReport("LowDetails", 0, results, 0.123456f, 1.0f / 3, os);
    EXPECT_EQ(os.str(), "0.123 0.333 1 0\n1 0 1 1 0 1 0\n");
}

}  // namespace
