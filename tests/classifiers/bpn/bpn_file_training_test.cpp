// Training by hand-computed steps, on networks read from network files.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "classifiers/bpn/bpn.h"
#include "classifiers/bpn/bpn_classifier.h"
#include "classifiers/nn_error.h"
#include "base/random.h"
#include "tests/classifiers/bpn/bpn_reference.h"
#include "tests/classifiers/bpn/network_text.h"
#include "tests/support/error_text.h"

using namespace QZ_BPN;
using korv_test::ErrorOf;
using network_text::NetworkFile;

namespace {
using Values = std::vector<double>;

template <class Net = BPN>
struct FromFile : Net {
    explicit FromFile(const std::string& text) {
        std::istringstream is(text);
        this->ReadFromStream(is);
    }
    std::string Text() const {
        std::ostringstream os;
        this->WriteToStream(os);
        return os.str();
    }
    // The line of the file that starts with `label` for node j of layer L (L from 2).
    std::string Line(int L, int j, const std::string& label) const {
        const std::string text = Text();
        std::size_t at = text.find("layer:" + std::to_string(L));
        at = text.find("node" + std::to_string(j) + " ", at);
        at = text.find(label, at);
        return text.substr(at, text.find('\n', at) - at);
    }
};

double Output(BPN& net, const Values& inputs) {
    Values outputs;
    net.Produce(inputs, outputs);
    return outputs.at(0);
}

std::string Six(double v) {
    std::ostringstream os;
    os << v;
    return os.str();
}

// Linear, 2 inputs, 1 output with bias: o = 0.5 x1 - 2 x2 + 1.
const std::string kLinearTwoOne = NetworkFile("BPN", "Linear", "Bias", {{0, 1}, {0, 1}}, 0, 1, {2, {{{0.5, -2, 1}}}});
// Linear 1-1-1 with bias: hidden 1 x + 1, output 3 h + 1.
const std::string kLinearOneOneOne =
    NetworkFile("BPN", "Linear", "Bias", {{0, 1}}, 0, 1, {1, {{{1, 1}}, {{3, 1}}}});
// Hyperbolic 1-1-1 with bias: the input 1 of the range (0, 1) comes in as 1.
const std::string kHyperbolicOneOneOne =
    NetworkFile("BPN", "Hyperbolic", "Bias", {{0, 1}}, -1, 1, {1, {{{0.5, 0}}, {{0.8, 0.1}}}});
}  // namespace

TEST(TrainingFromFiles, LinearTwoOneStepThenMomentum) {
    FromFile net(kLinearTwoOne);
    EXPECT_EQ(Output(net, {3, 1}), 0.5);  // 1.5 - 2 + 1
    // Error -0.25: the changes are 0.1 x -0.25 x (3, 1, 1).
    EXPECT_EQ(net.Train(0.1, 0, {3, 1}, {0.25}), 0.0625);
    EXPECT_EQ(net.Line(2, 1, "weights:"), "weights: 0.425 -2.025 0.975 ");
    EXPECT_EQ(net.Line(2, 1, "deltas:"), "deltas: -0.075 -0.025 -0.025 ");
    EXPECT_NEAR(net.GetWeight(1, 0, 0), 0.425, 1e-15);
    EXPECT_NEAR(net.GetWeight(1, 0, 1), -2.025, 1e-15);
    EXPECT_NEAR(net.GetWeight(1, 0, 2), 0.975, 1e-15);
    // Now 0.225: error 0.025, changes 0.0025 (3, 1, 1) + 0.5 x the last ones.
    EXPECT_NEAR(net.Train(0.1, 0.5, {3, 1}, {0.25}), 0.025 * 0.025, 1e-15);
    EXPECT_EQ(net.Line(2, 1, "weights:"), "weights: 0.395 -2.035 0.965 ");
    EXPECT_EQ(net.Line(2, 1, "deltas:"), "deltas: -0.03 -0.01 -0.01 ");
    EXPECT_EQ(net.GetLearnRate(), 0.1);
    EXPECT_EQ(net.GetMomentum(), 0.5);

    // The momentum memory comes back from the file: the same step from a saved network.
    FromFile saved(kLinearTwoOne);
    saved.Train(0.1, 0, {3, 1}, {0.25});
    FromFile reloaded(saved.Text());
    reloaded.Train(0.1, 0.5, {3, 1}, {0.25});
    EXPECT_EQ(reloaded.Line(2, 1, "weights:"), "weights: 0.395 -2.035 0.965 ");
}

TEST(TrainingFromFiles, LinearOneOneOne) {
    FromFile net(kLinearOneOneOne);
    EXPECT_EQ(Output(net, {1}), 7);  // hidden 2, output 3 x 2 + 1
    // Output error 5 - 7 = -2, hidden error 3 x -2 = -6; with rate 0.1 the output weights become
    // 3 - 0.4 and 1 - 0.2, the hidden ones 1 - 0.6 and 1 - 0.6: hidden 0.8, output 2.6 x 0.8 + 0.8.
    EXPECT_EQ(net.Train(0.1, 0, {1}, {5}), 4);
    EXPECT_EQ(net.Line(2, 1, "error:"), "error: -6");
    EXPECT_EQ(net.Line(3, 1, "weights:"), "weights: 2.6 0.8 ");
    EXPECT_EQ(net.Line(2, 1, "weights:"), "weights: 0.4 0.4 ");
    EXPECT_NEAR(Output(net, {1}), 2.88, 1e-14);
}

TEST(TrainingFromFiles, HyperbolicOneOneOne) {
    FromFile net(kHyperbolicOneOneOne);
    // hidden 1.7159 tanh(2/3 x 0.5), output 1.7159 tanh(2/3 (0.8 hidden + 0.1)); tanh at run
    // time, as the library takes it (the compiler would fold the constant, rounded otherwise).
    volatile double half = 0.5;
    const double hidden = 1.7159 * std::tanh(0.6666666666666666 * half);
    const double output = 1.7159 * std::tanh(0.6666666666666666 * (0.8 * hidden + 0.1));
    EXPECT_EQ(Six(output), "0.59371");
    EXPECT_EQ(Six(Output(net, {1})), "0.59371");  // scaled back from (-1, 1) to (-1, 1)
    EXPECT_EQ(net.GetLayer(2).outputs[0], output);
    const double error = net.Train(0.2, 0, {1}, {0.9});
    EXPECT_EQ(Six(error), "0.0938138");
    const double t = 1.0 * (0.9 - -1.0) + -1.0;  // the target scaled from (-1, 1) into (-1, 1)
    EXPECT_EQ(error, (t - output) * (t - output));
    // Output error (t - o) 2.57385 (1.7159 - o)(1.7159 + o), hidden error 0.8 of it times
    // 0.3885230297025856 (1.7159 - h)(1.7159 + h).
    const double e3 = (t - output) * 2.57385 * (1.7159 - output) * (output + 1.7159);
    const double e2 = 0.8 * e3 * 0.3885230297025856 * (1.7159 - hidden) * (hidden + 1.7159);
    EXPECT_EQ(net.Line(3, 1, "error:"), "error: " + Six(e3));
    EXPECT_EQ(net.Line(2, 1, "error:"), "error: " + Six(e2));
    EXPECT_EQ(Six(Output(net, {1})), "1.37667");
}

TEST(TrainingFromFiles, SigmoidSaturatesBeyondAHundred) {
    // Sigmoid scales the input range (0, 1) into (-0.5, 0.5): the weight 300 makes sums of
    // +150 and -150.
    FromFile net(NetworkFile("BPN", "Sigmoid", "NoBias", {{0, 1}}, 0.2, 0.8, {1, {{{300}}}}));
    EXPECT_EQ(Output(net, {1}), 1);
    EXPECT_EQ(net.GetLayer(1).outputs[0], 1.0);
    EXPECT_EQ(Output(net, {0}), 0);
    EXPECT_EQ(net.GetLayer(1).outputs[0], 0.0);
    EXPECT_EQ(Six(Output(net, {0.5})), "0.5");
}

TEST(TrainingFromFiles, OneSampleTwoEpochsDrawsNoNumber) {
    FromFile net(kLinearTwoOne);
    FromFile twice(kLinearTwoOne);
    QZ_Util::RandomSeed(9);
    double avg = 0;
    const double largest = net.TrainSet(2, 0.1, 0.5, {{3, 1}}, {{0.25}}, avg);
    EXPECT_EQ(QZ_Util::Random(0, 32767), bpn_reference::Generator{9}.Next());  // untouched
    twice.Train(0.1, 0.5, {3, 1}, {0.25});
    EXPECT_EQ(largest, twice.Train(0.1, 0.5, {3, 1}, {0.25}));
    EXPECT_EQ(avg, largest);
    EXPECT_EQ(net.GetLearnError(), largest);
    EXPECT_EQ(net.Text(), twice.Text());
}

TEST(TrainingFromFiles, TheShuffleRepeatsFromASeed) {
    const std::string file = NetworkFile("BPN", "Hyperbolic", "Bias", {{0, 10}, {0, 10}}, -1, 1,
                                         {2, {{{0.1, -0.2, 0.05}, {0.3, 0.1, -0.1}}, {{0.2, -0.4, 0.1}}}});
    const std::vector<Values> inputs = {{1, 2}, {9, 3}, {4, 4}, {7, 1}, {2, 8}};
    const std::vector<Values> targets = {{1}, {-1}, {0.5}, {-0.5}, {0}};
    auto trained = [&](int seed) {
        FromFile net(file);
        QZ_Util::RandomSeed(seed);
        double avg = 0;
        net.TrainSet(3, 0.2, 0.3, inputs, targets, avg);
        return net.Text();
    };
    EXPECT_EQ(trained(4), trained(4));
    EXPECT_NE(trained(4), trained(5));
    // Each epoch draws N - 1 numbers.
    FromFile net(file);
    QZ_Util::RandomSeed(4);
    double avg = 0;
    net.TrainSet(3, 0.2, 0.3, inputs, targets, avg);
    bpn_reference::Generator gen{4};
    for (int i = 0; i < 3 * 4; ++i) gen.Next();
    EXPECT_EQ(QZ_Util::Random(0, 32767), gen.Next());
}

TEST(TrainingFromFiles, ResetBoundsInEitherOrder) {
    for (auto [lo, hi] : {std::pair{-0.1, 0.1}, std::pair{0.2, -0.3}}) {
        FromFile net(kLinearOneOneOne);
        net.Train(0.1, 0.5, {1}, {5});
        const Values outputs = net.GetLayer(2).outputs;
        QZ_Util::RandomSeed(21);
        net.Reset(lo, hi);
        bpn_reference::Generator gen{21};
        for (int L = 1; L < 3; ++L)
            for (int k = 0; k < 2; ++k) {
                const double w = net.GetWeight(L, 0, k);
                EXPECT_EQ(w, gen.Random(lo, hi));
                EXPECT_GE(w, std::min(lo, hi));
                EXPECT_LE(w, std::max(lo, hi));
                EXPECT_EQ(net.GetDelta(L, 0, k), 0);
            }
        EXPECT_EQ(net.GetLayer(2).outputs, outputs);
        EXPECT_EQ(net.GetLearnError(), 4);
    }
}

TEST(TrainingFromFiles, ClassifierTargetsAndRefusalsBeforeAnythingIsStored) {
    const std::string file = NetworkFile("BPN_Classifier", "Hyperbolic", "Bias", {{0, 1}, {0, 1}}, -1, 1,
                                         {2, {{{0.1, 0.2, 0}, {-0.1, 0.3, 0.1}, {0.2, 0.2, 0.2}, {0, -0.2, 0.1}}}}, 0.01);
    FromFile<BPN_Classifier> classifier(file);
    ASSERT_EQ(classifier.GetType(), "BPN_Classifier");
    Values target;
    classifier.ClassToTarget(2, target);
    EXPECT_EQ(target, (Values{-1, -1, 1, -1}));
    FromFile twin(file);
    EXPECT_EQ(classifier.TrainClass(0.1, 0.2, {0.5, 0.25}, 2), twin.Train(0.1, 0.2, {0.5, 0.25}, {-1, -1, 1, -1}));
    EXPECT_EQ(classifier.Text(), twin.Text());

    const std::string before = classifier.Text();
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { classifier.TrainClass(0.9, 0.9, {0.5, 0.25}, 4); }),
              "[BPN_Classifier::ClassToTarget] class should be in range [0..3]");
    double avg = 0;
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { classifier.TrainClassSet(2, 0.9, 0.9, {{0, 0}, {1, 1}}, {1, -1}, avg); }),
              "[BPN_Classifier::ClassToTarget] class should be in range [0..3]");
    EXPECT_EQ(classifier.Text(), before);  // learn rate, momentum, weights: nothing stored
    // An input of the wrong length: the rates are the call's, the weights and error stay.
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { classifier.TrainClass(0.7, 0.6, {0.5}, 1); }),
              "[BPN::SetInputs] wrong number of inputs");
    EXPECT_EQ(classifier.GetLearnRate(), 0.7);
    EXPECT_EQ(classifier.Line(2, 3, "weights:"), FromFile<BPN_Classifier>(before).Line(2, 3, "weights:"));
}
