/*
 * Implements a layered neural network that learns by back propagation. Init builds the layers;
 * Produce scales the inputs, runs them forward and scales the results back to the caller's units.
 * A training step depends on its order: ForwardPropagate, ComputeOutputErrors,
 * BackPropagateErrors, AdjustWeights, each using what the one before left in the layers. Weights
 * are stored by input: for a layer of n nodes, entry k * n + j joins input k to node j. The layers
 * hold scaled values, so targets compared with them must be scaled too.
 */
#include "classifiers/bpn/bpn.h"

#include <algorithm>
#include <cmath>

#include "classifiers/bpn/layer_kernels.h"
#include "classifiers/nn_error.h"
#include "base/number_text.h"
#include "platform/physical_memory.h"

namespace QZ_BPN {

namespace {
// Each row holds an input range and a target range, and the rows must follow the enum's values
// because they are looked up by index. The linear row is not used for scaling, as linear networks
// work in the caller's own units.
constexpr OutputFunctionRange kRanges[] = {
    {-1, 1, -1, 1},         // Hyperbolic
    {0, 0, 0, 0},           // Linear
    {-0.5, 0.5, 0.2, 0.8},  // Sigmoid
};

// 1.7159 tanh(2/3 s), s, or the logistic function clamped beyond +-100.
inline double Activate(ActivationFunction f, double s) {
    switch (f) {
        // A sum of 1 gives about 1 and a sum of -1 about -1, the ends of this function's target
        // range.
        case Hyperbolic: return 1.7159 * std::tanh(s * 0.6666666666666666);
        case Sigmoid:
            if (s < -100) return 0;
            if (s > 100) return 1;
            return 1 / (1 + std::exp(-s));
        default: return s;
    }
}
}  // namespace

const OutputFunctionRange& OutputFunctionRanges(ActivationFunction function) {
    const auto i = static_cast<std::size_t>(function);
    // A value outside the table, including a negative one that becomes huge as a size, falls back
    // to the linear row, just as Activate treats it as linear.
    return kRanges[i < 3 ? i : 1];
}

BPN::BPN() = default;

BPN::BPN(ActivationFunction outputFunction, const std::vector<std::int32_t>& layerSizes, BiasNodes bias,
         const MinMaxInputTab& minMaxInputs, double minOutput, double maxOutput) {
    Init(outputFunction, layerSizes, bias, minMaxInputs, minOutput, maxOutput);
}

BPN::~BPN() = default;

void BPN::Init(ActivationFunction newOutputFunction, const std::vector<std::int32_t>& layerSizes, BiasNodes newBias,
               const MinMaxInputTab& newMinMaxInputs, double newMinOutput, double newMaxOutput) {
    static const char* const kOperation = "BPN";
    // The cached input scales depend on the output function and the input ranges, both replaced
    // below. Other code that changes either must set this flag too.
    inputScalesStale = true;
    if (layerSizes.size() < 2) return Fail(kOperation, "network has at least 2 layers");
    bias = newBias;
    outputFunction = newOutputFunction;
    if (static_cast<std::size_t>(layerSizes[0]) != newMinMaxInputs.size())
        return Fail(kOperation, "size input layer != size minMaxInput");
    learnRate = 0.001;
    momentum = 0;
    learnError = 0;
    minMaxInputs = newMinMaxInputs;
    minOutput = newMinOutput;
    maxOutput = newMaxOutput;
    // Every size is checked, and the weights counted in 64 bits, before anything is allocated.
    double values = 0;
    // Counts the doubles to be allocated; the factor 2 covers weights with their deltas and
    // outputs with their errors. Sizes 2, 3, 1 with bias give 4 + 24 + 10 = 38 doubles, or 304
    // bytes, and the message would halve that to 19 weights and nodes.
    for (std::size_t i = 0; i < layerSizes.size(); ++i) {
        if (layerSizes[i] < 1) return Fail(kOperation, "each layer should have at least one node");
        if (i > 0) values += 2.0 * layerSizes[i] * (layerSizes[i - 1] + (bias == Bias ? 1.0 : 0.0));
        values += 2.0 * layerSizes[i];
    }
    if (values * sizeof(double) > static_cast<double>(QZ_OS_Specific::PhysicalMemoryBytes()))
        return Fail(kOperation, "not enough memory for a network of " + std::to_string(static_cast<std::uint64_t>(values / 2)) +
                                    " weights and nodes");
    layers.assign(layerSizes.size(), Layer{});
    for (std::size_t i = 0; i < layerSizes.size(); ++i) {
        Layer& layer = layers[i];
        layer.nrNodes = layerSizes[i];
        layer.outputs.assign(static_cast<std::size_t>(layer.nrNodes), 0.0);
        if (i == 0) {
            // The input layer has no weight array; the loops over weights start at layer 1.
            layer.nrWeights = 1;
        } else {
            // With bias each node has one weight more than the previous layer has nodes, and it
            // comes last.
            layer.nrWeights = layers[i - 1].nrNodes + (bias == Bias ? 1 : 0);
            const auto count = static_cast<std::size_t>(layer.nrNodes) * static_cast<std::size_t>(layer.nrWeights);
            layer.errors.assign(static_cast<std::size_t>(layer.nrNodes), 0.0);
            layer.weights.assign(count, 0.0);
            layer.deltas.assign(count, 0.0);
        }
    }
    Reset(-0.1, 0.1);
    type = "BPN";
    nameLearnSet = "<not_specified>";
}

// Checks that the array sizes agree with the layer sizes and the bias setting. This matters
// because the kernels receive plain pointers and counts. A network made by the default constructor
// is not complete.
bool BPN::Complete() const {
    if (layers.empty()) return false;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const Layer& layer = layers[i];
        const auto n = static_cast<std::size_t>(layer.nrNodes);
        if (layer.nrNodes < 1 || layer.outputs.size() != n) return false;
        if (i == 0) continue;
        const std::int32_t k = layers[i - 1].nrNodes + (bias == Bias ? 1 : 0);
        const std::size_t count = n * static_cast<std::size_t>(k);
        if (layer.nrWeights != k || layer.errors.size() != n || layer.weights.size() != count ||
            layer.deltas.size() != count)
            return false;
    }
    return true;
}

int BPN::NrInputs() const {
    if (layers.empty()) {
        Fail("BPN::NrInputs", "network is not initialised");
        return 0;
    }
    return layers.front().nrNodes;
}

int BPN::NrOutputs() const {
    if (layers.empty()) {
        Fail("BPN::NrOutputs", "network is not initialised");
        return 0;
    }
    return layers.back().nrNodes;
}

int BPN::GetSizeLayer(int layerNr) const {
    if (layers.empty()) {
        Fail("BPN::GetSizeLayer", "network is not initialised");
        return 0;
    }
    if (layerNr < 0 || layerNr > NrLayers() - 1) {
        Fail("BPN::GetSizeLayer", "invalid layer nr");
        return 0;
    }
    return layers[static_cast<std::size_t>(layerNr)].nrNodes;
}

// Maps each input's minimum and maximum linearly onto the function's input range, so the two must
// differ. For Sigmoid with inputs from 0 to 200 the scale is 0.005, and 150 becomes 0.005 * 150 -
// 0.5 = 0.25. Values outside the range are not clamped: 300 becomes 1.
void BPN::NormaliseInputs(std::vector<double>& inputs) const {
    if (layers.empty()) return Fail("BPN::NormaliseInputs", "network is not initialised");
    if (outputFunction == Linear) return;
    const OutputFunctionRange& r = OutputFunctionRanges(outputFunction);
    // The scales are worked out on first use and kept, which saves a division per input on later
    // calls. This const method therefore writes to the object.
    if (inputScalesStale) {
        inputScales.resize(minMaxInputs.size());
        for (std::size_t k = 0; k < minMaxInputs.size(); ++k)
            inputScales[k] = (r.inHigh - r.inLow) / (minMaxInputs[k].max - minMaxInputs[k].min);
        inputScalesStale = false;
    }
    const std::size_t n = std::min(inputs.size(), minMaxInputs.size());
    for (std::size_t k = 0; k < n; ++k) inputs[k] = inputScales[k] * (inputs[k] - minMaxInputs[k].min) + r.inLow;
}

// Maps the caller's output range onto the target range. For Sigmoid with outputs from 0 to 10 the
// scale is 0.06, so a target of 5 becomes 0.5. The two ends of the output range must differ.
void BPN::NormaliseTarget(std::vector<double>& targets) const {
    if (layers.empty()) return Fail("BPN::NormaliseTarget", "network is not initialised");
    if (outputFunction == Linear) return;
    const OutputFunctionRange& r = OutputFunctionRanges(outputFunction);
    const double scale = (r.targetHigh - r.targetLow) / (maxOutput - minOutput);
    for (double& t : targets) t = scale * (t - minOutput) + r.targetLow;
}

void BPN::DenormaliseOutputs(std::vector<double>& outputs) const {
    if (layers.empty()) return Fail("BPN::DenormaliseOutputs", "network is not initialised");
    if (outputFunction == Linear) return;
    const OutputFunctionRange& r = OutputFunctionRanges(outputFunction);
    const double scale = (r.targetHigh - r.targetLow) / (maxOutput - minOutput);
    // Undoes NormaliseTarget: with the same scale of 0.06, 0.5 becomes 8.33 - 3.33 + 0 = 5.
    for (double& o : outputs) o = o / scale - r.targetLow / scale + minOutput;
}

void BPN::Produce(const std::vector<double>& inputs, std::vector<double>& outputs) {
    if (!Complete()) return Fail("BPN::Produce", "network is not initialised");
    if (inputs.size() != static_cast<std::size_t>(NrInputs())) return Fail("BPN::SetInputs", "wrong number of inputs");
    std::vector<double>& in = layers.front().outputs;
    in = inputs;
    // The scaling works on the input layer's copy, so the caller's vector stays unchanged.
    // ForwardPropagate then reads that layer like any other previous layer.
    NormaliseInputs(in);
    ForwardPropagate();
    // Copied before scaling back, so the output layer keeps the scaled values that the error
    // methods compare with.
    outputs = layers.back().outputs;
    DenormaliseOutputs(outputs);
}

// One buffer with two halves, each with room for the widest layer plus a bias input: sizes 2, 3, 1
// give 2 * 4 doubles. It never shrinks. Growing it may move it, so pointers must be taken after
// this call.
double* BPN::Scratch() {
    std::size_t widest = 0;
    for (const Layer& layer : layers) widest = std::max(widest, static_cast<std::size_t>(layer.nrNodes) + 1);
    if (scratch.size() < 2 * widest) scratch.assign(2 * widest, 0.0);
    return scratch.data();
}

void BPN::ForwardPropagate() {
    double* sums = Scratch();
    for (std::size_t i = 1; i < layers.size(); ++i) {
        const Layer& prev = layers[i - 1];
        Layer& layer = layers[i];
        const auto n = static_cast<std::size_t>(layer.nrNodes);
        // The last weight row is handled apart from the kernel's sum. With bias it belongs to the
        // constant input 1, otherwise to the last node of the previous layer. Three nodes fed by
        // two inputs and a bias have rows at 0, 3 and 6, the bias being the one at 6.
        const auto last = static_cast<std::size_t>(layer.nrWeights) - 1;
        WeightedSums(layer.weights.data(), n, prev.outputs.data(), last, sums);
        const double* biasRow = layer.weights.data() + last * n;
        const double lastInput = bias == NoBias ? prev.outputs[last] : 1.0;
        for (std::size_t j = 0; j < n; ++j) {
            double b = biasRow[j];
            if (bias == NoBias) b *= lastInput;
            layer.outputs[j] = Activate(outputFunction, b + sums[j]);
        }
    }
}

// Expects targets already scaled by NormaliseTarget, since they are compared directly with the
// layer's outputs. It stores an error per output node for the backward pass and returns the mean
// squared difference.
double BPN::ComputeOutputErrors(const std::vector<double>& targets) {
    if (layers.empty()) {
        Fail("BPN::ComputeOutputErrors", "network is not initialised");
        return 0;
    }
    Layer& out = layers.back();
    if (targets.size() != static_cast<std::size_t>(out.nrNodes)) {
        Fail("BPN::ComputeOutputErrors", "wrong number of targets");
        return 0;
    }
    double sum = 0;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const double o = out.outputs[i];
        const double d = targets[i] - o;
        switch (outputFunction) {
            case Hyperbolic: out.errors[i] = d * 2.57385 * (1.7159 - o) * (o + 1.7159); break;
            // The logistic function's slope can be written in terms of its output. An output of
            // 0.8 with a target of 0.5 gives -0.3 * 0.8 * 0.2 = -0.048.
            case Sigmoid: out.errors[i] = d * o * (1 - o); break;
            default: out.errors[i] = d; break;
        }
        sum += d * d;
    }
    return sum / out.nrNodes;
}

void BPN::BackPropagateErrors() {
    if (layers.size() < 3) return;  // no hidden layer
    // Runs from the last hidden layer down to layer 1, because each layer needs the finished
    // errors of the one after it. The decrement in the test makes four layers visit 2 and then 1.
    // The input layer has no errors.
    for (std::size_t i = layers.size() - 1; i-- > 1;) {
        Layer& layer = layers[i];
        const Layer& next = layers[i + 1];
        const auto m = static_cast<std::size_t>(next.nrNodes);
        for (std::size_t j = 0; j < static_cast<std::size_t>(layer.nrNodes); ++j) {
            // The m weights leaving node j lie side by side. The bias row is never reached, since
            // j covers real nodes only.
            const double* w = next.weights.data() + j * m;  // input j of every node of the next layer
            double e = 0;
            // Uses the weights that produced the outputs, so AdjustWeights must not run before
            // this pass is done.
            for (std::size_t k = 0; k < m; ++k) e += w[k] * next.errors[k];
            const double o = layer.outputs[j];
            switch (outputFunction) {
                case Hyperbolic: layer.errors[j] = e * 0.3885230297025856 * (1.7159 - o) * (o + 1.7159); break;
                case Sigmoid: layer.errors[j] = e * o * (1 - o); break;
                default: layer.errors[j] = e; break;
            }
        }
    }
}

void BPN::AdjustWeights() {
    // Must come first: it makes sure the buffer exists and is large enough before the second half
    // is addressed below.
    double* a = Scratch();
    for (std::size_t i = 1; i < layers.size(); ++i) {
        Layer& layer = layers[i];
        const Layer& prev = layers[i - 1];
        const auto n = static_cast<std::size_t>(layer.nrNodes);
        const auto nrWeights = static_cast<std::size_t>(layer.nrWeights);
        // The second half holds the inputs while the first holds the errors times the learning
        // rate, so the two never overlap.
        double* x = scratch.data() + scratch.size() / 2;
        for (std::size_t j = 0; j < n; ++j) a[j] = layer.errors[j] * learnRate;
        // The bias weight's input is the constant 1 (a x 1 is a).
        for (std::size_t k = 0; k < nrWeights; ++k)
            x[k] = k < static_cast<std::size_t>(prev.nrNodes) ? prev.outputs[k] : 1.0;
        UpdateWeights(layer.weights.data(), layer.deltas.data(), n, a, x, nrWeights, momentum);
    }
}

double BPN::EvaluationErrors(const std::vector<double>& targets) const {
    const int n = NrOutputs();
    if (targets.size() != static_cast<std::size_t>(n)) {
        Fail("BPN::EvaluationErrors", "wrong number of targets");
        return 0;
    }
    // Each target scaled as NormaliseTarget scales it, without a copy of the vector.
    const bool scaled = outputFunction != Linear;
    // For a linear network this row is all zeros, and the scale made from it is not used.
    const OutputFunctionRange& r = OutputFunctionRanges(outputFunction);
    const double scale = (r.targetHigh - r.targetLow) / (maxOutput - minOutput);
    const std::vector<double>& o = layers.back().outputs;
    double sum = 0;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const double t = scaled ? scale * (targets[i] - minOutput) + r.targetLow : targets[i];
        sum += (t - o[i]) * (t - o[i]);
    }
    return sum / n;
}

// Produce must run first, as the error is taken from the outputs it leaves in the last layer. The
// returned outputs are in the caller's units, but the error is in the scaled range.
double BPN::Evaluate(const std::vector<double>& inputs, const std::vector<double>& targets, std::vector<double>& outputs) {
    Produce(inputs, outputs);
    return EvaluationErrors(targets);
}

// Returns the largest error of a single sample and puts the average in meanError: sample errors of
// 0.01 and 0.03 give 0.03 and 0.02. The average divides by the number of samples, so the set needs
// at least one.
double BPN::EvaluateSet(const std::vector<std::vector<double>>& inputs, const std::vector<std::vector<double>>& targets,
                        std::vector<std::vector<double>>& outputs, double& meanError) {
    if (layers.empty()) {
        Fail("BPN::EvaluateSet", "network is not initialised");
        return 0;
    }
    if (inputs.size() != targets.size()) {
        Fail("BPN::EvaluateSet", "number of inputs is not equal to number of targets");
        return 0;
    }
    outputs.resize(inputs.size());
    double sum = 0, largest = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        Produce(inputs[i], outputs[i]);
        const double e = EvaluationErrors(targets[i]);
        sum += e;
        if (e > largest) largest = e;
    }
    meanError = sum / static_cast<double>(inputs.size());
    return largest;
}

}  // namespace QZ_BPN
