/*
 * Trains the network by back-propagation, changing the weights after each pattern. Train and
 * TrainSet normalise copies of their patterns and pass them to TrainNormalised, which runs the
 * forward pass, the error pass and the weight update in that order. The learning rate, momentum
 * and last error are members shared by these calls. Reset provides random starting weights.
 */
#include <cstdint>

#include "classifiers/bpn/bpn.h"
#include "classifiers/nn_error.h"
#include "base/random.h"
#include "base/word_reader.h"
#include "base/word_text.h"

namespace QZ_BPN {

// The first layer is skipped, as it only holds the inputs. Weight k of node j lies at k * n + j,
// so with 3 nodes weight 2 of node 1 is element 7. The draws go node by node; swapping the loops
// would assign the same random numbers to different weights.
void BPN::Reset(double minRandW, double maxRandW) {
    if (layers.empty()) return Fail("BPN::Reset", "network is not initialised");
    for (std::size_t i = 1; i < layers.size(); ++i) {
        Layer& layer = layers[i];
        const auto n = static_cast<std::size_t>(layer.nrNodes);
        for (std::size_t j = 0; j < n; ++j)
            for (std::size_t k = 0; k < static_cast<std::size_t>(layer.nrWeights); ++k) {
                layer.weights[k * n + j] = QZ_Util::Random(minRandW, maxRandW);
                // A zero delta leaves the first update without a momentum term.
                layer.deltas[k * n + j] = 0;
            }
    }
}

void BPN::SetInputs(const std::vector<double>& inputs) {
    if (layers.empty()) return Fail("BPN::SetInputs", "network is not initialised");
    if (inputs.size() != static_cast<std::size_t>(layers.front().nrNodes))
        return Fail("BPN::SetInputs", "wrong number of inputs");
    layers.front().outputs = inputs;
}

// The returned error belongs to the weights as they were before this update. Both vectors must
// already be normalised.
double BPN::TrainNormalised(const std::vector<double>& inputs, const std::vector<double>& targets) {
    if (!Complete()) {
        Fail("BPN::TrainNormalised", "network is not initialised");
        return 0;
    }
    SetInputs(inputs);
    ForwardPropagate();
    // Every error term comes from the weights of the forward pass; only then do they change.
    const double error = ComputeOutputErrors(targets);
    BackPropagateErrors();
    AdjustWeights();
    return error;
}

double BPN::Train(double newLearnRate, double newMomentum, const std::vector<double>& input,
                  const std::vector<double>& target) {
    if (!Complete()) {
        Fail("BPN::Train", "network is not initialised");
        return 0;
    }
    // Stored before the training step, because TrainNormalised takes neither value as an argument.
    learnRate = newLearnRate;
    momentum = newMomentum;
    std::vector<double> in = input, t = target;
    NormaliseInputs(in);
    NormaliseTarget(t);
    learnError = TrainNormalised(in, t);
    return learnError;
}

// Returns the largest pattern error of the last epoch and sets avgError to the mean of that epoch;
// earlier epochs leave no trace in either figure.
double BPN::TrainSet(int nrEpochs, double newLearnRate, double newMomentum, const std::vector<std::vector<double>>& inputs,
                     const std::vector<std::vector<double>>& targets, double& avgError) {
    static const char* const kOperation = "BPN::TrainSet";
    learnRate = newLearnRate;
    momentum = newMomentum;
    if (nrEpochs <= 0) {
        Fail(kOperation, "nrOfEpochs must be > 1");
        return 0;
    }
    if (!Complete()) {
        Fail(kOperation, "network is not initialised");
        return 0;
    }
    if (inputs.size() != targets.size()) {
        Fail(kOperation, "number of inputs is not equal to number of targets");
        return 0;
    }
    std::vector<std::vector<double>> in = inputs, t = targets;
    for (auto& v : in) NormaliseInputs(v);
    for (auto& v : t) NormaliseTarget(v);
    const std::size_t n = in.size();
    // Only indices are shuffled, so each input stays paired with its target.
    std::vector<std::size_t> order(n);
    for (std::size_t p = 0; p < n; ++p) order[p] = p;
    double sum = 0, largest = 0;
    for (int epoch = 0; epoch < nrEpochs; ++epoch) {
        sum = 0;
        largest = 0;
        // Each epoch shuffles the order the one before left: j uniform in 0 .. i from the
        // shared generator's next number r (0 to 32767) as r (i + 1) div 32768.
        for (std::size_t i = 1; i < n; ++i) {
            const auto r = static_cast<std::uint64_t>(QZ_Util::Random(0, 32767));
            // For i = 2, r = 16384 gives 49152 div 32768 = 1, and the largest r, 32767, gives 2,
            // so j never passes i.
            const std::size_t j = static_cast<std::size_t>(r * (i + 1) / 32768);
            if (j != i) std::swap(order[i], order[j]);
        }
        for (std::size_t p = 0; p < n; ++p) {
            const double e = TrainNormalised(in[order[p]], t[order[p]]);
            sum += e;
            if (e > largest) largest = e;
        }
    }
    avgError = sum / static_cast<double>(n);
    learnError = largest;
    return largest;
}

void BPN::SetNameLearnSet(const std::string& name) {
    nameLearnSet = QZ_Util::FirstWord(name).empty() ? "<not_learnset>" : QZ_Util::Unquote(name);
}

}  // namespace QZ_BPN
