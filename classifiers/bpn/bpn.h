#pragma once
// QZ_BPN::BPN: a fully connected feed-forward network of two or more layers, trained on-line by
// error back-propagation with momentum. Inputs are scaled from their ranges (minMaxInputs) into
// the input range of the output function, targets from [minOutput, maxOutput] into its target
// range, and outputs back; with Linear nothing is scaled. Nothing runs in parallel: results
// never depend on the thread count.

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "classifiers/network_enums.h"
#include "classifiers/text_forms.h"

namespace QZ_BPN {

// The ranges into which an output function's inputs and targets are scaled.
struct OutputFunctionRange {
    double inLow, inHigh, targetLow, targetHigh;
};
const OutputFunctionRange& OutputFunctionRanges(ActivationFunction function);

class BPN {
public:
    struct Layer {
        std::int32_t nrNodes = 0;
        std::int32_t nrWeights = 0;  // per node: 1 in the input layer, else inputs (+ 1 for Bias)
        std::vector<double> outputs;
        std::vector<double> errors;  // empty in the input layer
        // Weight k of node j at k * nrNodes + j: the weights of one input lie side by side, so
        // the forward pass and the update run over the nodes together. Weight k belongs to
        // output k of the layer before; with Bias the last one is the bias weight.
        std::vector<double> weights;
        std::vector<double> deltas;  // the last change of each weight, in the same places
    };

    // A network without layers, to be filled from a network file.
    BPN();
    BPN(ActivationFunction outputFunction, const std::vector<std::int32_t>& layerSizes, BiasNodes bias,
        const MinMaxInputTab& minMaxInputs, double minOutput, double maxOutput);
    virtual ~BPN();

    // Checks the sizes, builds the layers and draws the weights from [-0.1, 0.1].
    void Init(ActivationFunction outputFunction, const std::vector<std::int32_t>& layerSizes, BiasNodes bias,
              const MinMaxInputTab& minMaxInputs, double minOutput, double maxOutput);

    // The network file (see bpn_file.cpp). The reader writes straight into the network: a read
    // that fails keeps what it read before.
    void WriteToFile(const std::string& fileName) const;
    void WriteToStream(std::ostream& os) const;
    void ReadFromFile(const std::string& fileName);
    void ReadFromStream(std::istream& is);

    int NrInputs() const;
    int NrOutputs() const;
    int NrLayers() const { return static_cast<int>(layers.size()); }
    int GetSizeLayer(int layerNr) const;

    // In place; nothing for Linear. NormaliseInputs scales the leading values the range table
    // covers, so a longer input is never read past the table (SetInputs refuses it later).
    void NormaliseInputs(std::vector<double>& inputs) const;
    void NormaliseTarget(std::vector<double>& targets) const;
    void DenormaliseOutputs(std::vector<double>& outputs) const;

    // The network's outputs for the inputs, scaled back into [minOutput, maxOutput].
    void Produce(const std::vector<double>& inputs, std::vector<double>& outputs);
    // The steps of one training step, on inputs and targets already scaled.
    void ForwardPropagate();
    double ComputeOutputErrors(const std::vector<double>& normalisedTargets);  // mean squared error
    void BackPropagateErrors();
    void AdjustWeights();

    // The mean squared error of the last outputs against the (scaled) targets.
    double EvaluationErrors(const std::vector<double>& targets) const;
    double Evaluate(const std::vector<double>& inputs, const std::vector<double>& targets,
                    std::vector<double>& outputs);
    // The largest error of one input; meanError is the mean (0 / 0 for no inputs).
    double EvaluateSet(const std::vector<std::vector<double>>& inputs, const std::vector<std::vector<double>>& targets,
                       std::vector<std::vector<double>>& outputs, double& meanError);

    // Training.
    // Every weight after the input layer from Random(minRandW, maxRandW), node by node; deltas 0.
    void Reset(double minRandW, double maxRandW);
    void SetInputs(const std::vector<double>& inputs);
    double TrainNormalised(const std::vector<double>& inputs, const std::vector<double>& targets);
    double Train(double learnRate, double momentum, const std::vector<double>& input, const std::vector<double>& target);
    // nrEpochs passes over the samples, each in an order shuffled from the one before. Returns
    // the largest error of the last epoch (kept as learnError); avgError is that epoch's mean.
    double TrainSet(int nrEpochs, double learnRate, double momentum, const std::vector<std::vector<double>>& inputs,
                    const std::vector<std::vector<double>>& targets, double& avgError);
    // "<not_learnset>" for a text without a word, else the text unquoted.
    void SetNameLearnSet(const std::string& name);

    double GetLearnRate() const { return learnRate; }
    double GetMomentum() const { return momentum; }
    ActivationFunction GetOutputFunction() const { return outputFunction; }
    BiasNodes GetBias() const { return bias; }
    const MinMaxInputTab& GetMinMaxInputs() const { return minMaxInputs; }
    double GetMinOutput() const { return minOutput; }
    double GetMaxOutput() const { return maxOutput; }
    const std::string& GetType() const { return type; }
    const std::string& GetNameLearnSet() const { return nameLearnSet; }
    double GetLearnError() const { return learnError; }
    const Layer& GetLayer(int layerNr) const { return layers[static_cast<std::size_t>(layerNr)]; }
    // Weight (and its delta) k of node j in layer i (i >= 1); no bounds check.
    double GetWeight(int i, int j, int k) const { return Weights(i)[Place(i, j, k)]; }
    void SetWeight(int i, int j, int k, double w) { layers[static_cast<std::size_t>(i)].weights[Place(i, j, k)] = w; }
    double GetDelta(int i, int j, int k) const { return layers[static_cast<std::size_t>(i)].deltas[Place(i, j, k)]; }

protected:
    void SetType(const std::string& newType) { type = newType; }

private:
    // Layers that fit together: nodes in every layer, each layer after the input layer with one
    // weight per node of the layer before (and its bias weight). A network read from a file that
    // ended early may have layers without nodes or sized for other neighbours; it is not
    // initialised for the passes that walk every layer.
    bool Complete() const;
    const std::vector<double>& Weights(int i) const { return layers[static_cast<std::size_t>(i)].weights; }
    std::size_t Place(int i, int j, int k) const {
        return static_cast<std::size_t>(k) * static_cast<std::size_t>(layers[static_cast<std::size_t>(i)].nrNodes) +
               static_cast<std::size_t>(j);
    }

    double learnRate = 0;
    double momentum = 0;
    ActivationFunction outputFunction = Hyperbolic;
    std::vector<Layer> layers;
    BiasNodes bias = Bias;
    MinMaxInputTab minMaxInputs;
    double minOutput = 0;
    double maxOutput = 0;
    std::string type;
    std::string nameLearnSet;
    double learnError = 0;
    // Per-node work space of the passes: two halves of at least the widest layer + 1 places,
    // grown on demand (also for layers that a network file fills).
    double* Scratch();
    std::vector<double> scratch;
    // The factor (hi - lo) / (max - min) of every input range, computed once for the ranges and
    // the output function the network has: Init and the reader mark it stale.
    mutable std::vector<double> inputScales;
    mutable bool inputScalesStale = true;
};

}  // namespace QZ_BPN
