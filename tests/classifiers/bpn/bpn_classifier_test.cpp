/*
 * Checks how a classifier built on the BPN network turns class ids into targets and outputs into a
 * class with a confidence. The early tests take these steps one at a time, with outputs written by
 * hand. The later ones run the whole path from input to class and compare it with a reference
 * network holding the same weights, or with the same work done sample by sample. Many comparisons
 * are exact, so they also fix the order of the arithmetic.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "classifiers/bpn/bpn_classifier.h"
#include "classifiers/nn_error.h"
#include "tests/classifiers/bpn/bpn_reference.h"
#include "tests/support/error_text.h"

using namespace QZ_BPN;
using korv_test::ErrorOf;
using Vec = std::vector<double>;

namespace {
// OutputToClass of outputs as Produce reports them (in [-1, 1] for a classifier).
struct Ranked {
    int classId;
    double confidence;
    // The outputs after OutputToClass has rewritten them from [-1, 1] to [0, 1] as (v + 1) / 2;
    // 0.5 becomes 0.75.
    Vec rescaled;
};
// Ranks a hand-made output vector. The network only has to have as many classes as there are
// outputs; its weights play no part. outputs is taken by value because OutputToClass changes it in
// place.
Ranked Rank(Vec outputs) {
    const BPN_Classifier c(1, 1, 0, static_cast<int>(outputs.size()), Bias, bpn_reference::Ranges(1));
    Ranked r;
    r.classId = c.OutputToClass(outputs, r.confidence);
    r.rescaled = outputs;
    return r;
}
}  // namespace

// A second hidden size of 0 means that layer is left out, giving three layers; 5 gives four, with
// the 5 at index 2.
TEST(BPNClassifier, LayersAndChecksInOrder) {
    const BPN_Classifier three(2, 4, 0, 3, Bias, bpn_reference::Ranges(2));
    EXPECT_EQ(three.NrLayers(), 3);
    EXPECT_EQ(three.GetType(), "BPN_Classifier");
    EXPECT_EQ(three.GetOutputFunction(), Hyperbolic);
    EXPECT_EQ(three.GetMinOutput(), -1);
    EXPECT_EQ(three.GetMaxOutput(), 1);
    const BPN_Classifier four(2, 4, 5, 3, NoBias, bpn_reference::Ranges(2));
    EXPECT_EQ(four.NrLayers(), 4);
    EXPECT_EQ(four.GetSizeLayer(2), 5);
    // Each row repairs the argument the row before complained about and leaves the later ones bad,
    // so the table fixes which check comes first. The last row passes the classifier's own checks
    // and fails in the base network: two features but one input range.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[] { BPN_Classifier(0, 0, -1, 0, Bias, {}); }, "[BPN_Classifier::Init] nrFeatures < 1"},
        {[] { BPN_Classifier(1, 0, -1, 0, Bias, {}); }, "[BPN_Classifier::Init] nrHiddens1 < 1"},
        {[] { BPN_Classifier(1, 1, -1, 0, Bias, {}); }, "[BPN_Classifier::Init] nrHiddens2 < 0"},
        {[] { BPN_Classifier(1, 1, 0, 0, Bias, {}); }, "[BPN_Classifier::Init] nrClasses < 1"},
        {[] { BPN_Classifier(2, 1, 0, 1, Bias, bpn_reference::Ranges(1)); }, "[BPN] size input layer != size minMaxInput"},
    };
    for (const auto& [action, expected] : cases) EXPECT_EQ(ErrorOf<QZ_BPN::Error>(action), expected);
}

TEST(BPNClassifier, ClassTargets) {
    const BPN_Classifier c(1, 1, 0, 3, Bias, bpn_reference::Ranges(1));
    // A wrong size and value on purpose: a good id must replace the whole vector, a bad one must
    // leave it as it is.
    Vec target = {5};
    c.ClassToTarget(1, target);
    EXPECT_EQ(target, (Vec{-1, 1, -1}));
    for (int id : {3, -1}) {
        target = {5};
        EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { c.ClassToTarget(id, target); }),
                  "[BPN_Classifier::ClassToTarget] class should be in range [0..2]");
        EXPECT_EQ(target, Vec{5});
    }
    // A Linear classifier (only from a network file) targets 0 everywhere and cannot rank its outputs.
    BPN_Classifier linear;
    // The qualified call reaches the base network's Init, which accepts an output function; the
    // classifier's constructor gives Hyperbolic, as the first test shows.
    linear.BPN::Init(Linear, {1, 3}, Bias, bpn_reference::Ranges(1), -1, 1);
    linear.ClassToTarget(2, target);
    EXPECT_EQ(target, (Vec{0, 0, 0}));
    double confidence = 0;
    Vec outputs = {0.1, 0.2, 0.3};
    // The refusal comes before any rescaling, so the outputs keep their values.
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { linear.OutputToClass(outputs, confidence); }),
              "[BPN_Classifier::OutputToClass] output function Linear has no target range");
    EXPECT_EQ(outputs, (Vec{0.1, 0.2, 0.3}));
}

TEST(BPNClassifier, OutputsToClassAndConfidence) {
    struct Case {
        Vec outputs;  // as reported, in [-1, 1]
        int classId;
        double confidence;
    };
    // Confidence is the lead of the best over the second, divided by their sum, times the root of
    // the best: 0.2 / 1.7 x 0.9747 = 0.1147.
    const double lead = (0.95 - 0.75) / (0.75 + 0.95) * std::sqrt(0.95);
    // The expected confidences are written in rescaled values. The rows cover ties, bests at or
    // below 0, bests above 1 and the single output, where there is no second value to compare with
    // and the class is the rescaled output cut to an integer.
    const std::vector<Case> cases = {
        {{-1, 0.5, 0.9}, 2, lead},                                    // rescaled 0, 0.75, 0.95
        {{-0.6, -0.6, -0.8}, 1, 0},                                   // 0.2, 0.2, 0.1: the tie of the first two to the second
        {{-0.8, -0.4, -0.4}, 1, (0.3 - 0.3) / (0.3 + 0.3) * std::sqrt(0.3)},  // a later equal value does not win
        {{-1, -1.5, -2}, 0, 0},                                       // every rescaled value 0 or below
        {{-3, -2, -1.5}, 2, 0},
        {{1.4, 0}, 0, (1 - 0.5) / (0.5 + 1) * 1},                     // a best of 1.2 counts as 1
        {{0.2, -0.6, 0.6, -0.2}, 2, (0.8 - 0.6) / (0.6 + 0.8) * std::sqrt(0.8)},
        {{0.5}, 0, 1},                                                // one output: truncated, confidence 1
        {{-2.5}, 0, 1},                                               // rescaled -0.75
        {{1}, 1, 1},
        {{2.4}, 1, 1},                                                // rescaled 1.7
    };
    for (const Case& c : cases) {
        const Ranked r = Rank(c.outputs);
        EXPECT_EQ(r.classId, c.classId) << c.outputs[0];
        EXPECT_DOUBLE_EQ(r.confidence, c.confidence) << c.outputs[0];
    }
    // A plain number beside the formula, so that a mistake shared by the table's formula and the
    // code would still show.
    EXPECT_NEAR(Rank({-1, 0.5, 0.9}).confidence, 0.1147, 1e-4);
    EXPECT_EQ(Rank({-1, 0.5, 0.9}).rescaled, (Vec{0, 0.75, 0.95}));
}

TEST(BPNClassifier, ClassifyEvaluateAndRankOutputs) {
    bpn_reference::Pair p(Hyperbolic, Bias, {3, 4, 3}, bpn_reference::Ranges(3, 0, 10), -1, 1);
    BPN_Classifier c(3, 4, 0, 3, Bias, bpn_reference::Ranges(3, 0, 10));
    // With equal weights both networks must give the same outputs, which is what allows the exact
    // comparisons below.
    p.ref.CopyWeightsTo(c);
    const Vec x = {2, 8, 5};
    Vec reported = p.ref.Produce(x);
    double expectedConfidence = 0;
    Vec rescaled = reported;
    // Works on a copy, because the call overwrites its outputs with the rescaled values. This
    // gives the expected class and confidence without going through Classify.
    const int expectedClass = c.OutputToClass(rescaled, expectedConfidence);

    double confidence = 0;
    EXPECT_EQ(c.Classify(x, confidence), expectedClass);
    EXPECT_EQ(confidence, expectedConfidence);

    OutputTab tab;
    EXPECT_EQ(c.ClassifyOutputTab(x, tab), expectedConfidence);
    ASSERT_EQ(tab.size(), 3u);
    EXPECT_EQ(tab[0].first, expectedClass);
    EXPECT_GE(tab[0].second, tab[1].second);
    EXPECT_GE(tab[1].second, tab[2].second);
    // The table is sorted by falling value, so each entry is matched through its class id and not
    // its position.
    for (const auto& [id, value] : tab) EXPECT_EQ(value, rescaled[static_cast<std::size_t>(id)]);

    // EvaluateClass leaves the rescaled values; its error is that of the class's target.
    Vec outputs;
    int found = -1;
    const double e = c.EvaluateClass(x, 1, found, confidence, outputs);
    EXPECT_EQ(found, expectedClass);
    EXPECT_EQ(outputs, rescaled);
    const Vec t = {-1, 1, -1};
    double sum = 0;
    // The error is taken on the outputs in [-1, 1], before rescaling, against the target of class
    // 1. o[2] is the output layer of the reference, and the sum is divided by its 3 nodes.
    for (int i = 0; i < 3; ++i) sum += (t[i] - p.ref.o[2][i]) * (t[i] - p.ref.o[2][i]);
    EXPECT_EQ(e, sum / 3);
}

TEST(BPNClassifier, EvaluateClassSet) {
    BPN_Classifier c(2, 3, 0, 2, Bias, bpn_reference::Ranges(2));
    std::vector<int> found = {7};
    Vec confidences;
    std::vector<Vec> outputs;
    double mean = 0;
    // An empty set gives 0 as largest error and NaN as mean, and still clears the 7 left in found.
    EXPECT_EQ(c.EvaluateClassSet({}, {}, found, confidences, outputs, mean), 0);
    EXPECT_TRUE(std::isnan(mean));
    EXPECT_TRUE(found.empty());

    const std::vector<Vec> xs = {{0.1, 0.9}, {0.5, 0.5}, {1, 0}};
    const std::vector<int> ids = {0, 1, 1};
    double largest = 0, sum = 0;
    // Builds the expected figures from single calls: the set returns the largest error and reports
    // the mean through its last argument.
    for (std::size_t i = 0; i < 3; ++i) {
        int f = 0;
        double conf = 0;
        Vec out;
        const double e = c.EvaluateClass(xs[i], ids[i], f, conf, out);
        sum += e;
        largest = std::max(largest, e);
    }
    EXPECT_EQ(c.EvaluateClassSet(xs, ids, found, confidences, outputs, mean), largest);
    EXPECT_EQ(mean, sum / 3);
    EXPECT_EQ(found.size(), 3u);
    EXPECT_EQ(confidences.size(), 3u);

    BPN_Classifier empty;
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { empty.EvaluateClassSet({}, {}, found, confidences, outputs, mean); }),
              "[BPN::EvaluateClassSet] network is not initialised");
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { c.EvaluateClassSet(xs, {0}, found, confidences, outputs, mean); }),
              "[BPN::EvaluateClassSet] number of inputs is not equal to number of classesExp");
    // A bad class id in the middle: the results are resized and the samples before filled.
    found.clear();
    // Class 2 does not exist in a two-class network, so the second sample throws. found was
    // cleared first, so its size of 3 can only come from this call.
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { c.EvaluateClassSet(xs, {1, 2, 0}, found, confidences, outputs, mean); }),
              "[BPN_Classifier::ClassToTarget] class should be in range [0..1]");
    EXPECT_EQ(found.size(), 3u);
    EXPECT_EQ(outputs[0].size(), 2u);
}
