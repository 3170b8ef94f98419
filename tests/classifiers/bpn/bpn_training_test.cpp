/*
 * Checks back-propagation training by running a network and a plain reference side by side and
 * comparing results with exact equality. A Pair holds both, so every step must be given to each
 * with the same rate, momentum, input and target. Shuffles and random weights come from one global
 * generator, so tests seed it right before the call and replay the same numbers through the
 * reference generator. Further tests cover a hand-worked step, refused arguments, empty sets and
 * class targets.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "classifiers/bpn/bpn.h"
#include "classifiers/bpn/bpn_classifier.h"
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

// sizes runs from input layer to output layer. Its first entry must be 3, to match kRanges and the
// samples. lo and hi bound the outputs and also serve as the targets.
struct Shape {
    ActivationFunction f;
    BiasNodes bias;
    std::vector<int> sizes;
    double lo, hi;
};
// Every activation with and without bias; no hidden layer, one, two; and layers wider than
// the vector lanes, so both the lanes and the tail of the layer loops are checked.
const std::vector<Shape> kShapes = {
    {Hyperbolic, Bias, {3, 4, 2}, -1, 1},  {Hyperbolic, NoBias, {3, 13, 5}, -2, 3},
    {Sigmoid, Bias, {3, 2}, 0, 1},         {Sigmoid, NoBias, {3, 3, 2, 2}, 0, 10},
    {Linear, Bias, {3, 2, 1}, 0, 1},       {Linear, NoBias, {3, 17, 2}, 0, 1},
    {Hyperbolic, Bias, {3, 37, 11, 3}, -1, 1},
};
const MinMaxInputTab kRanges = {{0, 10}, {-5, 5}, {1, 2}};
}  // namespace

// Known weights trained step by step: output factor 2.57385, hidden factor 0.3885230297025856,
// momentum adding the earlier change.
TEST(BPNTraining, StepsAgreeWithTheReference) {
    // The three steps share one Pair, so an error in an early step carries into the later ones;
    // the label tells which shape and step broke first.
    for (const Shape& s : kShapes) {
        Pair p(s.f, s.bias, s.sizes, kRanges, s.lo, s.hi);
        const std::string where = std::to_string(s.f) + "/" + std::to_string(s.bias) + "/" + std::to_string(s.sizes.size());
        const Vec x1 = {2.5, -1, 1.75}, x2 = {9, 4.5, 1};
        const Vec t1(static_cast<std::size_t>(s.sizes.back()), s.lo), t2(static_cast<std::size_t>(s.sizes.back()), s.hi);
        // EXPECT_EQ on doubles leaves no tolerance, so a change in the order of the arithmetic can
        // fail here even when the formula is still right.
        EXPECT_EQ(p.net.Train(0.1, 0.5, x1, t1), p.ref.Train(0.1, 0.5, x1, t1)) << where;
        ExpectSameNet(p.net, p.ref, where + " first step");
        // The same sample again with a new rate and momentum: now the change left by the first
        // step is not zero, so the momentum term counts.
        EXPECT_EQ(p.net.Train(0.2, 0.9, x1, t1), p.ref.Train(0.2, 0.9, x1, t1)) << where;
        ExpectSameNet(p.net, p.ref, where + " second step");
        // The reference goes first so that its error can be kept in e and compared with both the
        // return value and GetLearnError.
        const double e = p.ref.Train(0.05, 0.3, x2, t2);
        EXPECT_EQ(p.net.Train(0.05, 0.3, x2, t2), e) << where;
        ExpectSameNet(p.net, p.ref, where + " third step");
        EXPECT_EQ(p.net.GetLearnError(), e);
        EXPECT_EQ(p.net.GetLearnRate(), 0.05);
        EXPECT_EQ(p.net.GetMomentum(), 0.3);
    }
}

// One hand-computed step: inputs and targets already scaled, one input, one output, no bias.
TEST(BPNTraining, OneStepByHand) {
    BPN net(Linear, {1, 1}, NoBias, Ranges(1), 0, 1);
    net.SetWeight(1, 0, 0, 0.5);
    // The momentum of 0.9 adds nothing here, because no earlier change exists.
    net.Train(0.1, 0.9, {2}, {3});   // output 1, error 2, change 0.1 x 2 x 2 = 0.4
    EXPECT_EQ(net.GetLayer(1).errors[0], 2);
    EXPECT_EQ(net.GetDelta(1, 0, 0), 0.4);
    EXPECT_EQ(net.GetWeight(1, 0, 0), 0.9);
    // With one output the learn error is the squared error, 2 x 2 = 4.
    EXPECT_EQ(net.GetLearnError(), 4);
    // The change is 0.24 + 0.2 = 0.44 and the weight 0.9 + 0.44 = 1.34. These sums round, hence
    // the comparison within a few units in the last place.
    net.Train(0.1, 0.5, {2}, {3});   // output 1.8, error 1.2: change 0.1 x 1.2 x 2 + 0.5 x 0.4
    EXPECT_DOUBLE_EQ(net.GetDelta(1, 0, 0), 0.44);
    EXPECT_DOUBLE_EQ(net.GetWeight(1, 0, 0), 1.34);

    // Hyperbolic: output error (t - o) 2.57385 (1.7159 - o)(o + 1.7159) with o = 0 (weight 0).
    BPN h(Hyperbolic, {1, 1}, Bias, Ranges(1, -1, 1), -1, 1);
    h.SetWeight(1, 0, 0, 0);
    h.SetWeight(1, 0, 1, 0);
    h.Train(1, 0, {0.25}, {0.5});
    // About 3.789. Rate 1 and momentum 0 make each weight change simply this error times the
    // weight's input, so about 0.947 for input 0.25.
    const double e = 0.5 * 2.57385 * 1.7159 * 1.7159;
    EXPECT_EQ(h.GetLayer(1).errors[0], e);
    EXPECT_EQ(h.GetDelta(1, 0, 0), e * 0.25);
    EXPECT_EQ(h.GetDelta(1, 0, 1), e);  // the bias weight's input is 1
}

// The reference draws from its own generator and the network from the global one; equal seeds must
// give the same sample order in every epoch.
TEST(BPNTraining, TrainSetAgreesWithTheReferenceShuffle) {
    // Five samples over four epochs take (5 - 1) x 4 = 16 random numbers.
    const std::vector<Vec> xs = {{1, 0, 1.5}, {9, -4, 1.1}, {5, 5, 1.9}, {2, 2, 1}, {7, -1, 1.3}};
    for (const Shape& s : kShapes) {
        std::vector<Vec> ts;
        for (std::size_t i = 0; i < xs.size(); ++i)
            ts.push_back(Vec(static_cast<std::size_t>(s.sizes.back()), i % 2 ? s.lo : s.hi));
        Pair p(s.f, s.bias, s.sizes, kRanges, s.lo, s.hi);
        bpn_reference::Generator gen{17};
        double refAvg = 0, avg = 0;
        const double rate = s.f == Linear ? 1e-4 : 0.05;  // unscaled inputs: a small rate keeps it finite
        const double refLargest = p.ref.TrainSet(4, rate, 0.4, xs, ts, gen, refAvg);
        // A NaN compares unequal even to itself, so a run that diverged would fail the checks
        // below without telling anything.
        ASSERT_TRUE(std::isfinite(refAvg)) << s.f << " " << s.bias << " " << s.sizes.size();
        // Seeded only now, after the Pair is built, so that the shuffle starts at the first number
        // of the sequence.
        QZ_Util::RandomSeed(17);
        EXPECT_EQ(p.net.TrainSet(4, rate, 0.4, xs, ts, avg), refLargest);
        EXPECT_EQ(avg, refAvg);
        EXPECT_EQ(p.net.GetLearnError(), refLargest);
        ExpectSameNet(p.net, p.ref, "TrainSet");
        // The generator moved on by (N - 1) numbers per epoch.
        EXPECT_EQ(QZ_Util::Random(0, 32767), gen.Next());
    }
}

TEST(BPNTraining, OneSampleOverTwoEpochsIsTwoSteps) {
    Pair p(Hyperbolic, Bias, {3, 4, 2}, kRanges, -1, 1);
    const Vec x = {4, 1, 1.5}, t = {1, -1};
    const double first = p.ref.Train(0.1, 0.2, x, t);
    const double second = p.ref.Train(0.1, 0.2, x, t);
    double avg = 0;
    EXPECT_EQ(p.net.TrainSet(2, 0.1, 0.2, {x}, {t}, avg), second);
    // If both steps had the same error, the next check could not tell an average over the last
    // epoch from one over both epochs.
    EXPECT_NE(first, second);
    EXPECT_EQ(avg, second);
    ExpectSameNet(p.net, p.ref, "two epochs");
}

TEST(BPNTraining, RefusalsKeepTheWeights) {
    Pair p(Hyperbolic, Bias, {3, 4, 2}, kRanges, -1, 1);
    // A marker value: a refused call must leave the average unwritten.
    double avg = 7;
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { p.net.TrainSet(0, 0.3, 0.6, {}, {}, avg); }),
              "[BPN::TrainSet] nrOfEpochs must be > 1");
    EXPECT_EQ(p.net.GetLearnRate(), 0.3);  // stored before the checks
    EXPECT_EQ(p.net.GetMomentum(), 0.6);
    EXPECT_EQ(avg, 7);

    // Two inputs for three input nodes. The refusal comes before the learn error or any node
    // changes, so the whole net still equals its untrained reference.
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { p.net.Train(0.4, 0.7, {1, 2}, {1, -1}); }),
              "[BPN::SetInputs] wrong number of inputs");
    EXPECT_EQ(p.net.GetLearnRate(), 0.4);
    EXPECT_EQ(p.net.GetMomentum(), 0.7);
    EXPECT_EQ(p.net.GetLearnError(), 0);
    ExpectSameNet(p.net, p.ref, "refused");

    // The target count is checked later, in ComputeOutputErrors, so only the weights are compared
    // here: two output nodes with four hidden inputs and a bias each.
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { p.net.Train(0.4, 0.7, {1, 2, 3}, {1}); }),
              "[BPN::ComputeOutputErrors] wrong number of targets");
    for (std::size_t j = 0; j < 2; ++j)
        for (int k = 0; k < 5; ++k) EXPECT_EQ(p.net.GetWeight(2, static_cast<int>(j), k), p.ref.w[2][j][k]);

    // A wrong-length sample fails at its turn in the first epoch; those before it keep their effect.
    Pair q(Hyperbolic, Bias, {3, 4, 2}, kRanges, -1, 1);
    const std::vector<Vec> xs = {{1, 2, 1.5}, {1, 2}};
    const std::vector<Vec> ts = {{1, -1}, {1, -1}};
    QZ_Util::RandomSeed(3);
    bpn_reference::Generator gen{3};
    // Two samples need one draw, scaled to index 0 or 1. 20000 x 2 / 32768 gives 1 and keeps the
    // order; 10000 gives 0 and swaps the short sample to the front.
    const bool goodFirst = static_cast<std::uint64_t>(gen.Next()) * 2 / 32768 == 1;
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { q.net.TrainSet(3, 0.1, 0, xs, ts, avg); }),
              "[BPN::SetInputs] wrong number of inputs");
    // With the short sample first, nothing was trained and the reference must keep its starting
    // weights.
    if (goodFirst) q.ref.Train(0.1, 0, xs[0], ts[0]);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(q.net.GetWeight(1, 0, k), q.ref.w[1][0][k]) << goodFirst;
}

TEST(BPNTraining, EmptySetTrainsNothing) {
    Pair p(Sigmoid, Bias, {3, 2}, kRanges, 0, 1);
    // One real step first, so that the zero learn error below is shown to be set by the empty
    // TrainSet.
    p.net.Train(0.1, 0, {1, 1, 1}, {0, 1});
    p.ref.Train(0.1, 0, {1, 1, 1}, {0, 1});
    double avg = 0;
    EXPECT_EQ(p.net.TrainSet(5, 0.2, 0.1, {}, {}, avg), 0);
    EXPECT_EQ(p.net.GetLearnError(), 0);
    // The average over no samples is NaN, so a caller that may pass an empty set has to test for
    // it.
    EXPECT_TRUE(std::isnan(avg));
    ExpectSameNet(p.net, p.ref, "empty set");
}

TEST(BPNTraining, ResetDrawsNodeByNodeWithinItsBoundsInEitherOrder) {
    BPN net(Hyperbolic, {3, 5, 2}, NoBias, kRanges, -1, 1);
    // Training fills the deltas, outputs and errors, so the checks can tell what Reset clears from
    // what it keeps.
    net.Train(0.1, 0.5, {1, 1, 1.5}, {1, 1});
    const Vec outputs = net.GetLayer(2).outputs, errors = net.GetLayer(2).errors;
    const double learnError = net.GetLearnError();
    // The second pair has its bounds reversed; the weights must still fall between -0.3 and 0.2.
    for (auto [lo, hi] : {std::pair{-0.1, 0.1}, std::pair{0.2, -0.3}}) {
        QZ_Util::RandomSeed(21);
        net.Reset(lo, hi);
        bpn_reference::Generator gen{21};
        // The loops must go by layer, node and weight, since each weight is compared with the next
        // number drawn. That is 3 x 5 + 5 x 2 = 25 draws.
        for (int i = 1; i < 3; ++i)
            for (int j = 0; j < net.GetSizeLayer(i); ++j)
                for (int k = 0; k < net.GetLayer(i).nrWeights; ++k) {
                    const double w = net.GetWeight(i, j, k);
                    EXPECT_EQ(w, gen.Random(lo, hi));
                    EXPECT_GE(w, std::min(lo, hi));
                    EXPECT_LE(w, std::max(lo, hi));
                    EXPECT_EQ(net.GetDelta(i, j, k), 0);
                }
    }
    EXPECT_EQ(net.GetLayer(2).outputs, outputs);
    EXPECT_EQ(net.GetLayer(2).errors, errors);
    EXPECT_EQ(net.GetLearnError(), learnError);
}

TEST(BPNTraining, TheSameSeedGivesTheSameNetworkAndTraining) {
    const std::vector<Vec> xs = {{1, 0, 1.5}, {9, -4, 1.1}, {5, 5, 1.9}};
    const std::vector<Vec> ts = {{1}, {-1}, {0}};
    auto run = [&] {
        // Seeding comes before the constructor, so whatever construction and training draw is
        // repeated in both runs.
        QZ_Util::RandomSeed(1);
        BPN net(Hyperbolic, {3, 6, 1}, Bias, kRanges, -1, 1);
        double avg = 0;
        net.TrainSet(7, 0.1, 0.3, xs, ts, avg);
        return net;
    };
    const BPN a = run(), b = run();
    for (int j = 0; j < 6; ++j)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(a.GetWeight(1, j, k), b.GetWeight(1, j, k));
    EXPECT_EQ(a.GetLearnError(), b.GetLearnError());
}

TEST(BPNTraining, NameOfTheLearnSet) {
    BPN net(Hyperbolic, {1, 1}, Bias, Ranges(1), -1, 1);
    // A name of blanks only counts as no name. Enclosing quotes are dropped, but blanks around a
    // real name stay.
    net.SetNameLearnSet("   ");
    EXPECT_EQ(net.GetNameLearnSet(), "<not_learnset>");
    net.SetNameLearnSet("\"my set\"");
    EXPECT_EQ(net.GetNameLearnSet(), "my set");
    net.SetNameLearnSet(" digits ");
    EXPECT_EQ(net.GetNameLearnSet(), " digits ");
}

TEST(BPNTraining, ClassifierTrainsWithClassTargets) {
    BPN_Classifier c(3, 4, 0, 4, Bias, kRanges);
    std::vector<double> target;
    // The target holds 1 at the class index and -1 elsewhere.
    c.ClassToTarget(2, target);
    EXPECT_EQ(target, (Vec{-1, -1, 1, -1}));
    // The twin gets c's weights copied in, so both start from the same point and TrainClass can be
    // compared with Train on the explicit target.
    BPN_Classifier twin(3, 4, 0, 4, Bias, kRanges);
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k) twin.SetWeight(1, j, k, c.GetWeight(1, j, k));
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 5; ++k) twin.SetWeight(2, j, k, c.GetWeight(2, j, k));
    EXPECT_EQ(c.TrainClass(0.1, 0.2, {1, 2, 1.5}, 2), twin.Train(0.1, 0.2, {1, 2, 1.5}, target));
    EXPECT_EQ(c.GetWeight(2, 2, 1), twin.GetWeight(2, 2, 1));

    // Ids run from 0 to 3, so 4 is refused. Unlike a refusal inside Train, this one leaves the old
    // learn rate in place.
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { c.TrainClass(0.9, 0.9, {1, 2, 1.5}, 4); }),
              "[BPN_Classifier::ClassToTarget] class should be in range [0..3]");
    EXPECT_EQ(c.GetLearnRate(), 0.1);
    double avg = 0;
    // The first id is valid and the second is not, yet nothing is trained: the ids are converted
    // before the training starts.
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { c.TrainClassSet(1, 0.9, 0.9, {{1, 2, 1.5}, {1, 1, 1}}, {0, -1}, avg); }),
              "[BPN_Classifier::ClassToTarget] class should be in range [0..3]");
    EXPECT_EQ(c.GetLearnRate(), 0.1);  // a bad id fails before anything is stored
}
