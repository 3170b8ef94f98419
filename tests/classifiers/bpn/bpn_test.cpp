/*
 * Checks the library network's shape, refusals, forward pass, scaling and evaluation. Small cases
 * compare with values worked out by hand; the larger ones build a Pair and compare with the
 * reference network, mostly for exact equality. Produce leaves scaled outputs in the layers and
 * EvaluationErrors reads them, so the agreement test calls it after Produce, while Evaluate does
 * the forward pass itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "classifiers/bpn/bpn.h"
#include "classifiers/nn_error.h"
#include "base/random.h"
#include "tests/classifiers/bpn/bpn_reference.h"
#include "tests/support/error_text.h"

using namespace QZ_BPN;
using korv_test::ErrorOf;
using Vec = std::vector<double>;

namespace {
using bpn_reference::ExpectSameNet;
using bpn_reference::Pair;
using bpn_reference::Ranges;

std::vector<int> NrWeights(const BPN& net) {
    std::vector<int> counts;
    for (int i = 0; i < net.NrLayers(); ++i) counts.push_back(net.GetLayer(i).nrWeights);
    return counts;
}
}  // namespace

TEST(BPN, LayersAndTheirWeightCounts) {
    // The counts are per node: the input layer reports 1, then come 2 inputs + 1 bias = 3 and 3
    // nodes + 1 bias = 4. Without bias each later count drops by one.
    EXPECT_EQ(NrWeights(BPN(Hyperbolic, {2, 3, 1}, Bias, Ranges(2), -1, 1)), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(NrWeights(BPN(Hyperbolic, {2, 3, 1}, NoBias, Ranges(2), -1, 1)), (std::vector<int>{1, 2, 3}));
    const BPN twoLayers(Sigmoid, {3, 2}, Bias, Ranges(3), 0, 1);
    EXPECT_EQ(twoLayers.NrLayers(), 2);
    EXPECT_EQ(twoLayers.NrInputs(), 3);
    EXPECT_EQ(twoLayers.NrOutputs(), 2);
    EXPECT_EQ(twoLayers.GetSizeLayer(1), 2);
    EXPECT_EQ(twoLayers.GetLearnRate(), 0.001);
    EXPECT_EQ(twoLayers.GetMomentum(), 0);
    EXPECT_EQ(twoLayers.GetLearnError(), 0);
    EXPECT_EQ(twoLayers.GetType(), "BPN");
    EXPECT_EQ(twoLayers.GetNameLearnSet(), "<not_specified>");
    // A default-constructed network has no layers; the refusal test uses one to get the "not
    // initialised" errors.
    const BPN empty;
    EXPECT_EQ(empty.NrLayers(), 0);
    EXPECT_EQ(empty.GetType(), "");
}

TEST(BPN, Refusals) {
    BPN net(Hyperbolic, {2, 3, 1}, Bias, Ranges(2), -1, 1);
    BPN empty;
    Vec out;
    double mean = 0;
    std::vector<Vec> outs;
    // Holds each call back in a function, so that ErrorOf can run it and the whole message can be
    // compared. The constructor cases need this too, as they throw before an object exists.
    struct Case {
        std::string expected;
        std::function<void()> action;
    };
    const std::vector<Case> cases = {
        {"[BPN] network has at least 2 layers", [] { BPN(Hyperbolic, {2}, Bias, Ranges(2), -1, 1); }},
        {"[BPN] size input layer != size minMaxInput", [] { BPN(Hyperbolic, {2, 1}, Bias, Ranges(3), -1, 1); }},
        {"[BPN] each layer should have at least one node", [] { BPN(Hyperbolic, {2, 0, 1}, Bias, Ranges(2), -1, 1); }},
        {"[BPN] each layer should have at least one node", [] { BPN(Hyperbolic, {0, 1}, Bias, Ranges(0), -1, 1); }},
        {"[BPN::NrInputs] network is not initialised", [&] { empty.NrInputs(); }},
        {"[BPN::NrOutputs] network is not initialised", [&] { empty.NrOutputs(); }},
        {"[BPN::GetSizeLayer] network is not initialised", [&] { empty.GetSizeLayer(0); }},
        {"[BPN::GetSizeLayer] invalid layer nr", [&] { net.GetSizeLayer(3); }},
        {"[BPN::GetSizeLayer] invalid layer nr", [&] { net.GetSizeLayer(-1); }},
        {"[BPN::Produce] network is not initialised", [&] { empty.Produce({1, 2}, out); }},
        {"[BPN::SetInputs] wrong number of inputs", [&] { net.Produce({1}, out); }},
        {"[BPN::SetInputs] wrong number of inputs", [&] { net.Produce({1, 2, 3}, out); }},
        {"[BPN::NormaliseInputs] network is not initialised", [&] { empty.NormaliseInputs(out); }},
        {"[BPN::NormaliseTarget] network is not initialised", [&] { empty.NormaliseTarget(out); }},
        {"[BPN::DenormaliseOutputs] network is not initialised", [&] { empty.DenormaliseOutputs(out); }},
        {"[BPN::EvaluationErrors] wrong number of targets", [&] { net.EvaluationErrors({1, 2}); }},
        {"[BPN::ComputeOutputErrors] wrong number of targets", [&] { net.ComputeOutputErrors({}); }},
        {"[BPN::EvaluateSet] network is not initialised", [&] { empty.EvaluateSet({}, {}, outs, mean); }},
        {"[BPN::EvaluateSet] number of inputs is not equal to number of targets",
         [&] { net.EvaluateSet({{1, 2}}, {}, outs, mean); }},
        {"[BPN::Reset] network is not initialised", [&] { empty.Reset(-1, 1); }},
        {"[BPN::SetInputs] wrong number of inputs", [&] { net.SetInputs({1}); }},
        {"[BPN::TrainNormalised] network is not initialised", [&] { empty.TrainNormalised({1}, {1}); }},
        {"[BPN::Train] network is not initialised", [&] { empty.Train(0.1, 0, {1}, {1}); }},
        {"[BPN::TrainSet] network is not initialised", [&] { empty.TrainSet(1, 0.1, 0, {}, {}, mean); }},
        {"[BPN::TrainSet] number of inputs is not equal to number of targets",
         [&] { net.TrainSet(1, 0.1, 0, {{1, 2}}, {}, mean); }},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf<QZ_BPN::Error>(c.action), c.expected);
    // The shared net still answers after the refused calls: layer 2 is its output layer, with one
    // node.
    EXPECT_EQ(net.GetSizeLayer(2), net.NrOutputs());
    // Both sizes fit in 32 bits, but the last layer alone needs 2000000000 x 2000000001 weights,
    // about 4e18, and their size in bytes exceeds 64 bits. rfind with position 0 checks only the
    // start of the message, leaving the rest free.
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([] { BPN(Hyperbolic, {1, 2000000000, 2000000000}, Bias, Ranges(1), -1, 1); })
                  .rfind("[BPN] not enough memory for a network of ", 0),
              0u);
}

TEST(BPN, LinearProducesThePlainWeightedSums) {
    BPN net(Linear, {2, 1}, Bias, Ranges(2, 10, 20), 5, 7);  // ranges are not used
    net.SetWeight(1, 0, 0, 0.5);
    net.SetWeight(1, 0, 1, -2);
    net.SetWeight(1, 0, 2, 0.25);  // the bias weight
    Vec out;
    // Inputs 3 and 1 lie outside the range (10, 20), so any scaling would show in the result.
    net.Produce({3, 1}, out);
    EXPECT_EQ(out, Vec{-0.25});  // 0.5 x 3 - 2 x 1 + 0.25

    // Without bias the row has just the two input weights, so the sum is 1.5 - 2.
    BPN noBias(Linear, {2, 1}, NoBias, Ranges(2), 0, 1);
    noBias.SetWeight(1, 0, 0, 0.5);
    noBias.SetWeight(1, 0, 1, -2);  // belongs to the second input
    noBias.Produce({3, 1}, out);
    EXPECT_EQ(out, Vec{-0.5});
}

TEST(BPN, SigmoidClampsBeyondAHundred) {
    for (double s : {150.0, -150.0, 100.5, -100.5}) {
        BPN net(Sigmoid, {1, 1}, Bias, Ranges(1), 0, 1);
        // With the input weight at 0 the node's sum is the bias weight alone, so s reaches the
        // activation unchanged; 100.5 lies just past the limit.
        net.SetWeight(1, 0, 0, 0);
        net.SetWeight(1, 0, 1, s);
        Vec out;
        net.Produce({0.5}, out);
        // Reads the layer's own output, because out is scaled back: with bounds (0, 1) an output
        // of 1 is reported as 1 / 0.6 - 0.2 / 0.6, about 1.33.
        EXPECT_EQ(net.GetLayer(1).outputs[0], s > 0 ? 1.0 : 0.0) << s;
    }
    BPN net(Sigmoid, {1, 1}, Bias, Ranges(1), 0, 1);
    net.SetWeight(1, 0, 0, 0);
    net.SetWeight(1, 0, 1, 0);
    Vec out;
    net.Produce({0.5}, out);
    EXPECT_EQ(net.GetLayer(1).outputs[0], 0.5);
    EXPECT_DOUBLE_EQ(out[0], 0.5);  // an output of 0.5 is reported as 0.5
}

TEST(BPN, ScalingExamples) {
    // Targets in (-1, 1) map onto (-1, 1) with factor 1, so both directions return the values
    // exactly.
    const BPN hyperbolic(Hyperbolic, {1, 1}, Bias, Ranges(1), -1, 1);
    Vec values = {-1, 0, 0.5, 1};
    hyperbolic.NormaliseTarget(values);
    EXPECT_EQ(values, (Vec{-1, 0, 0.5, 1}));
    hyperbolic.DenormaliseOutputs(values);
    EXPECT_EQ(values, (Vec{-1, 0, 0.5, 1}));

    const BPN sigmoid(Sigmoid, {2, 1}, Bias, MinMaxInputTab{{0, 10}, {-4, 4}}, 0, 1);
    Vec targets = {1, 0};
    sigmoid.NormaliseTarget(targets);
    EXPECT_DOUBLE_EQ(targets[0], 0.8);
    EXPECT_DOUBLE_EQ(targets[1], 0.2);
    // Spells out the scaling step by step in the order it is computed, so equality can be exact
    // where the two checks above allow rounding.
    EXPECT_EQ(targets[0], (0.8 - 0.2) / (1 - 0) * (1 - 0) + 0.2);
    // Each input uses its own range: 5 is the middle of (0, 10) and gives 0, 4 is the top of (-4,
    // 4) and gives 0.5.
    Vec inputs = {5, 4};
    sigmoid.NormaliseInputs(inputs);
    EXPECT_EQ(inputs, (Vec{0, 0.5}));
    Vec longer = {10, -4, 99};  // what the table does not cover stays as it is
    sigmoid.NormaliseInputs(longer);
    EXPECT_EQ(longer, (Vec{0.5, -0.5, 99}));

    const BPN linear(Linear, {1, 1}, Bias, Ranges(1, 3, 9), 2, 4);
    Vec same = {7, 8};
    linear.NormaliseInputs(same);
    linear.NormaliseTarget(same);
    linear.DenormaliseOutputs(same);
    EXPECT_EQ(same, (Vec{7, 8}));

    // Equal input bounds are accepted; the scaling then divides by zero.
    const BPN flat(Hyperbolic, {1, 1}, Bias, Ranges(1, 3, 3), -1, 1);
    // The factor 2 / 0 is infinite. Times 4 - 3 it stays infinite; for the input 3 it is
    // multiplied by 0, which gives NaN.
    Vec x = {4};
    flat.NormaliseInputs(x);
    EXPECT_TRUE(std::isinf(x[0]));
    x = {3};
    flat.NormaliseInputs(x);
    EXPECT_TRUE(std::isnan(x[0]));
}

TEST(BPN, ProduceAndEvaluateAgreeWithTheReference) {
    struct Case {
        ActivationFunction f;
        BiasNodes bias;
        std::vector<int> sizes;
        double lo, hi;
    };
    // Covers the three activation functions, with and without bias, on two to four layers. Each
    // shape starts with 3 to match the three ranges below.
    for (const Case& c : {Case{Hyperbolic, Bias, {3, 4, 2}, -1, 1}, Case{Sigmoid, NoBias, {3, 2, 3, 2}, 0, 10},
                          Case{Linear, Bias, {3, 2}, 0, 1}, Case{Hyperbolic, NoBias, {3, 9, 1}, -2, 3}}) {
        Pair p(c.f, c.bias, c.sizes, MinMaxInputTab{{0, 10}, {-5, 5}, {1, 2}}, c.lo, c.hi);
        const Vec x = {2.5, -1, 1.75};
        Vec out;
        p.net.Produce(x, out);
        EXPECT_EQ(out, p.ref.Produce(x));
        EXPECT_EQ(p.net.GetLayer(0).outputs, p.ref.ScaleIn(x));  // layer outputs stay scaled
        const Vec t(static_cast<std::size_t>(c.sizes.back()), 0.5);
        // The error is measured on scaled values: for Sigmoid with bounds (0, 10) the target 0.5
        // becomes 0.06 x 0.5 + 0.2 = 0.23. p.ref.o still holds the outputs of the Produce call
        // above.
        const Vec nt = p.ref.ScaleTarget(t);
        double expected = 0;
        for (std::size_t i = 0; i < nt.size(); ++i) expected += (nt[i] - p.ref.o.back()[i]) * (nt[i] - p.ref.o.back()[i]);
        EXPECT_EQ(p.net.EvaluationErrors(t), expected / static_cast<double>(nt.size()));
        EXPECT_EQ(p.net.Evaluate(x, t, out), expected / static_cast<double>(nt.size()));
    }
}

TEST(BPN, EvaluateSetOfInputs) {
    Pair p(Hyperbolic, Bias, {3, 2, 1}, Ranges(3), -1, 1);
    // Starts non-empty to show that an empty set clears it; the mean is then 0 / 0.
    std::vector<Vec> outs = {{9}};
    double mean = 0;
    EXPECT_EQ(p.net.EvaluateSet({}, {}, outs, mean), 0);
    EXPECT_TRUE(std::isnan(mean));
    EXPECT_TRUE(outs.empty());
    const std::vector<Vec> xs = {{0, 0, 0}, {1, 0.5, 0.2}, {0.3, 0.3, 0.9}};
    const std::vector<Vec> ts = {{1}, {-1}, {0.2}};
    double largest = 0, sum = 0;
    // Evaluates the samples one at a time in set order, since adding the errors in another order
    // could round differently and break the exact check of the mean.
    for (std::size_t i = 0; i < xs.size(); ++i) {
        Vec out;
        const double e = p.net.Evaluate(xs[i], ts[i], out);
        sum += e;
        largest = std::max(largest, e);
    }
    EXPECT_EQ(p.net.EvaluateSet(xs, ts, outs, mean), largest);
    EXPECT_EQ(mean, sum / 3);
    ASSERT_EQ(outs.size(), 3u);
    EXPECT_EQ(outs[1], p.ref.Produce(xs[1]));
    // A bad input fails after the outputs were resized and the ones before filled.
    outs.clear();
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { p.net.EvaluateSet({{0, 0, 0}, {1}}, {{1}, {1}}, outs, mean); }),
              "[BPN::SetInputs] wrong number of inputs");
    EXPECT_EQ(outs.size(), 2u);
    EXPECT_EQ(outs[0], p.ref.Produce({0, 0, 0}));
}
