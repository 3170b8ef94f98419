#pragma once
// QZ_BPN::BPN_Classifier: a network with one input per feature and one output per class, on the
// Hyperbolic function with targets and outputs in [-1, 1]. Output c stands for class id c; the
// class of a set of outputs is the largest, with a confidence from its lead over the runner-up.

#include <cstdint>
#include <utility>
#include <vector>

#include "classifiers/bpn/bpn.h"

namespace QZ_BPN {

// (class id, rescaled output) per output node, largest value first.
using OutputTab = std::vector<std::pair<std::int32_t, double>>;

class BPN_Classifier : public BPN {
public:
    BPN_Classifier() = default;
    // Layers nrFeatures, nrHiddens1, nrHiddens2 (left out when 0), nrClasses.
    BPN_Classifier(int nrFeatures, int nrHiddens1, int nrHiddens2, int nrClasses, BiasNodes bias,
                   const MinMaxInputTab& minMaxInputs);

    void Init(int nrFeatures, int nrHiddens1, int nrHiddens2, int nrClasses, BiasNodes bias,
              const MinMaxInputTab& minMaxInputs);

    // The target low of the output function everywhere, its target high at the class.
    void ClassToTarget(int classId, std::vector<double>& target) const;
    // Rescales the outputs in place into [0, 1] of the target range and picks the class: the
    // second of the first two wins a tie, a later value only when strictly larger.
    int OutputToClass(std::vector<double>& outputs, double& confidence) const;

    int Classify(const std::vector<double>& inputs, double& confidence);
    double ClassifyOutputTab(const std::vector<double>& inputs, OutputTab& outputTab);
    // The error of this input against its class's target; outputs keep the rescaled values.
    double EvaluateClass(const std::vector<double>& inputs, int classExp, int& classFound, double& confidence,
                         std::vector<double>& outputs);
    // The largest error of one sample; meanError is the mean (0 / 0 for no samples).
    double EvaluateClassSet(const std::vector<std::vector<double>>& inputs, const std::vector<int>& classesExp,
                            std::vector<int>& classesFound, std::vector<double>& confidences,
                            std::vector<std::vector<double>>& outputs, double& meanError);

    // Training with class ids for targets; a bad id fails before anything is trained or stored.
    double TrainClass(double learnRate, double momentum, const std::vector<double>& input, int classId);
    double TrainClassSet(int nrEpochs, double learnRate, double momentum, const std::vector<std::vector<double>>& inputs,
                         const std::vector<int>& classIds, double& avgError);
};

}  // namespace QZ_BPN
