/*
 * Puts class ids on top of the plain network: an id becomes a target vector with one high entry,
 * and a vector of outputs becomes an id with a confidence. Classification runs Produce, then hands
 * its outputs to OutputToClass, which rescales them in place, so callers that keep them see the
 * rescaled values. Evaluation adds a target for the expected class and asks the base for the error
 * of the pass just made. Training builds the targets first and leaves the weight changes to the
 * base.
 */
#include "classifiers/bpn/bpn_classifier.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "classifiers/nn_error.h"
#include "base/number_text.h"
#include "base/numeric_cast.h"

namespace QZ_BPN {

BPN_Classifier::BPN_Classifier(int nrFeatures, int nrHiddens1, int nrHiddens2, int nrClasses, BiasNodes bias,
                               const MinMaxInputTab& minMaxInputs) {
    Init(nrFeatures, nrHiddens1, nrHiddens2, nrClasses, bias, minMaxInputs);
    SetType("BPN_Classifier");
}

void BPN_Classifier::Init(int nrFeatures, int nrHiddens1, int nrHiddens2, int nrClasses, BiasNodes bias,
                          const MinMaxInputTab& minMaxInputs) {
    static const char* const kOperation = "BPN_Classifier::Init";
    if (nrFeatures < 1) return Fail(kOperation, "nrFeatures < 1");
    if (nrHiddens1 < 1) return Fail(kOperation, "nrHiddens1 < 1");
    if (nrHiddens2 < 0) return Fail(kOperation, "nrHiddens2 < 0");
    if (nrClasses < 1) return Fail(kOperation, "nrClasses < 1");
    // Sizes 4, 8, 0, 3 give the layers 4, 8, 3, since a zero second hidden layer is dropped rather
    // than built empty.
    std::vector<std::int32_t> sizes = {nrFeatures, nrHiddens1};
    if (nrHiddens2 != 0) sizes.push_back(nrHiddens2);
    sizes.push_back(nrClasses);
    BPN::Init(Hyperbolic, sizes, bias, minMaxInputs, -1, 1);
}

void BPN_Classifier::ClassToTarget(int classId, std::vector<double>& target) const {
    const int n = NrOutputs();
    if (classId < 0 || classId >= n)
        return Fail("BPN_Classifier::ClassToTarget", "class should be in range [0.." + QZ_Util::IntToStr(n - 1) + "]");
    const OutputFunctionRange& r = OutputFunctionRanges(GetOutputFunction());
    // With three outputs and class 1 the target is low, high, low.
    target.assign(static_cast<std::size_t>(n), r.targetLow);
    target[static_cast<std::size_t>(classId)] = r.targetHigh;
}

int BPN_Classifier::OutputToClass(std::vector<double>& outputs, double& confidence) const {
    // Linear (only from a network file) targets 0 to 0: no range to rescale by.
    if (GetOutputFunction() == Linear) {
        Fail("BPN_Classifier::OutputToClass", "output function Linear has no target range");
        return 0;
    }
    const OutputFunctionRange& r = OutputFunctionRanges(GetOutputFunction());
    // Maps targetLow to 0 and targetHigh to 1. Values beyond the target range land outside [0, 1]
    // and stay so in outputs; only the confidence clamps them.
    for (double& v : outputs) v = (v - r.targetLow) / (r.targetHigh - r.targetLow);
    if (outputs.empty()) {
        confidence = 0;
        return 0;
    }
    // With no runner-up the class is the truncated value itself: 0.99 gives 0, 1.0 gives 1.
    if (outputs.size() == 1) {
        confidence = 1;
        return QZ_Korvcore_V3::TruncToInt32(outputs[0]);
    }
    std::size_t best = 1;
    double bestValue = outputs[1], second = outputs[0];
    if (outputs[0] > outputs[1]) best = 0, bestValue = outputs[0], second = outputs[1];
    for (std::size_t i = 2; i < outputs.size(); ++i) {
        if (outputs[i] > bestValue) {
            // The old best becomes the runner-up before it is overwritten: 0.2, 0.5, 0.9 ends with
            // best 0.9 and second 0.5.
            second = bestValue;
            bestValue = outputs[i];
            best = i;
        } else if (outputs[i] > second) {
            second = outputs[i];
        }
    }
    // Past this test the best value is above 0, which keeps the divisor below from being zero and
    // the root real.
    if (bestValue <= 0) {
        confidence = 0;
    } else {
        const double e = bestValue > 1 ? 1 : bestValue;
        const double s = second > 1 ? 1 : second;
        // The relative lead, damped by the root of the best value: 0.9 against 0.1 gives 0.8 / 1.0
        // * 0.949, about 0.76. A runner-up at or below 0 makes the quotient 1, leaving the root
        // alone; two values clamped to 1 give 0.
        confidence = (e - s) / (std::fabs(s) + e) * std::sqrt(e);
    }
    return static_cast<int>(best);
}

int BPN_Classifier::Classify(const std::vector<double>& inputs, double& confidence) {
    std::vector<double> outputs;
    Produce(inputs, outputs);
    return OutputToClass(outputs, confidence);
}

double BPN_Classifier::ClassifyOutputTab(const std::vector<double>& inputs, OutputTab& outputTab) {
    std::vector<double> outputs;
    Produce(inputs, outputs);
    double confidence = 0;
    OutputToClass(outputs, confidence);
    outputTab.resize(outputs.size());
    // Each value is paired with its class id before sorting, as its position no longer tells the
    // class afterwards.
    for (std::size_t i = 0; i < outputs.size(); ++i) outputTab[i] = {static_cast<std::int32_t>(i), outputs[i]};
    // Largest first, equal values by output; a value that is not a number goes last.
    std::stable_sort(outputTab.begin(), outputTab.end(), [](const auto& a, const auto& b) {
        // Testing a first keeps this a strict weak ordering, which the sort requires: two NaN
        // values compare as equal, and a NaN never precedes a number.
        if (std::isnan(a.second)) return false;
        return std::isnan(b.second) || a.second > b.second;
    });
    return confidence;
}

double BPN_Classifier::EvaluateClass(const std::vector<double>& inputs, int classExp, int& classFound,
                                     double& confidence, std::vector<double>& outputs) {
    Produce(inputs, outputs);
    classFound = OutputToClass(outputs, confidence);
    std::vector<double> target;
    ClassToTarget(classExp, target);
    // Measures the outputs of the network's latest pass, not the rescaled vector, so no other pass
    // may come between Produce and this call.
    return EvaluationErrors(target);
}

double BPN_Classifier::EvaluateClassSet(const std::vector<std::vector<double>>& inputs,
                                        const std::vector<int>& classesExp, std::vector<int>& classesFound,
                                        std::vector<double>& confidences, std::vector<std::vector<double>>& outputs,
                                        double& meanError) {
    static const char* const kOperation = "BPN::EvaluateClassSet";
    if (NrLayers() == 0) {
        Fail(kOperation, "network is not initialised");
        return 0;
    }
    if (inputs.size() != classesExp.size()) {
        Fail(kOperation, "number of inputs is not equal to number of classesExp");
        return 0;
    }
    const std::size_t n = inputs.size();
    classesFound.resize(n);
    confidences.resize(n);
    outputs.resize(n);
    double sum = 0, largest = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double e = EvaluateClass(inputs[i], classesExp[i], classesFound[i], confidences[i], outputs[i]);
        sum += e;
        // A NaN error fails this comparison and never becomes the largest, but it does turn the
        // mean into NaN.
        if (e > largest) largest = e;
    }
    meanError = sum / static_cast<double>(n);
    return largest;
}

double BPN_Classifier::TrainClass(double learnRate, double momentum, const std::vector<double>& input, int classId) {
    std::vector<double> target;
    ClassToTarget(classId, target);
    return Train(learnRate, momentum, input, target);
}

double BPN_Classifier::TrainClassSet(int nrEpochs, double learnRate, double momentum,
                                     const std::vector<std::vector<double>>& inputs, const std::vector<int>& classIds,
                                     double& avgError) {
    // Holds one full target vector per sample for the whole training: 1000 samples of 10 classes
    // take 10000 doubles.
    std::vector<std::vector<double>> targets(classIds.size());
    for (std::size_t i = 0; i < classIds.size(); ++i) ClassToTarget(classIds[i], targets[i]);
    return TrainSet(nrEpochs, learnRate, momentum, inputs, targets, avgError);
}

}  // namespace QZ_BPN
