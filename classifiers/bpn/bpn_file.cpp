// The "QZ_BPN" network file: the network's shape, scaling tables and training settings, then
// layer by layer the value of every node and, after the input layer, every node's error term,
// weights and last weight changes, so that a network read back trains on with its momentum.

#include "classifiers/bpn/bpn.h"
#include "classifiers/file_fields.h"
#include "classifiers/file_streams.h"
#include "classifiers/nn_error.h"

namespace QZ_BPN {

namespace {
constexpr const char* kBpnMark = "QZ_BPN";
constexpr const char* kBpnRead = "BPN::ReadFromStream";
// The fewest characters each field that a count sizes takes after the count: a layer after the
// input layer (its two labels and size, and one node with its five labels, output, error, a
// weight and a delta, each after a separator); a (min,max) entry; a value.
constexpr double kLayerChars = 24;
constexpr double kRangeChars = 5;
constexpr double kValueChars = 2;
}  // namespace

void BPN::WriteToFile(const std::string& fileName) const {
    if (layers.empty()) return Fail("BPN::WriteToFile", "network is not initialised");
    OutputFile file(fileName);
    if (!file.IsOpen()) return Fail("BPN::WriteToFile", "unable to open file " + fileName);
    WriteToStream(file.Stream());
}

void BPN::WriteToStream(std::ostream& os) const {
    if (layers.empty()) return Fail("BPN::WriteToStream", "network is not initialised");
    const FileNumberFormat format(os);
    os << kBpnMark << ' ' << type << ' ' << FileText(nameLearnSet) << ' ' << QZ_Util::EnumToStr(outputFunction)
       << " nrlayers: " << layers.size() << '\n';
    os << " learnRate: " << learnRate << '\n';
    os << " momentum: " << momentum << '\n';
    os << " learnError: " << learnError << '\n';
    os << " minMaxInputs: " << minMaxInputs << '\n';
    os << " minOutput: " << minOutput << " maxOutput: " << maxOutput << '\n';
    os << QZ_Util::EnumToStr(bias) << '\n';
    os << "layer:1   nrnodes: " << layers.front().nrNodes << '\n';
    for (double v : layers.front().outputs) {
        WriteFileDouble(os, v);
        os.put(' ');
    }
    os << '\n';
    for (std::size_t i = 1; i < layers.size(); ++i) {
        const Layer& layer = layers[i];
        const auto n = static_cast<std::size_t>(layer.nrNodes);
        os << "layer:" << i + 1 << "   nrnodes: " << layer.nrNodes << '\n';
        for (std::size_t j = 0; j < n; ++j) {
            os << "node" << j + 1 << " output: " << layer.outputs[j] << " error: " << layer.errors[j] << '\n';
            os << "weights: ";
            for (std::size_t k = 0; k < static_cast<std::size_t>(layer.nrWeights); ++k) {
                WriteFileDouble(os, layer.weights[k * n + j]);
                os.put(' ');
            }
            os << '\n' << "deltas: ";
            for (std::size_t k = 0; k < static_cast<std::size_t>(layer.nrWeights); ++k) {
                WriteFileDouble(os, layer.deltas[k * n + j]);
                os.put(' ');
            }
            os << '\n';
        }
    }
}

void BPN::ReadFromFile(const std::string& fileName) {
    InputFile file(fileName);
    if (!file.IsOpen()) return Fail("BPN::ReadFromFile", "unable to open file " + fileName);
    ReadFromStream(file.Stream());
}

// Word-oriented: every label is one word taken and not compared. Each field goes straight into
// the network, so a read that fails keeps what it read before.
void BPN::ReadFromStream(std::istream& is) {
    inputScalesStale = true;
    std::string word;
    if (!(is >> word) || word != kBpnMark) return Fail(kBpnRead, "invalid start mark for bpn stream");
    if (!(is >> word)) return Fail(kBpnRead, "invalid type");
    type = word;
    if (!ReadPresentWord(is, nameLearnSet)) return Fail(kBpnRead, "invalid nameLearnSet");
    if (!(is >> outputFunction)) return;  // the enum registry has raised
    std::int32_t nrLayers = 0;
    if (!(is >> word >> nrLayers) || nrLayers < 2) return Fail(kBpnRead, "network has at least 2 layers");
    if (CountExceeds(CharsLeft(is), nrLayers - 1.0, kLayerChars)) return FailCountExceeds(kBpnRead, "nrlayers", nrLayers);
    layers.resize(static_cast<std::size_t>(nrLayers));
    if (!(is >> word >> learnRate >> word >> momentum)) return Fail(kBpnRead, "error read learnrate or momentum");
    if (!(is >> word >> learnError)) return Fail(kBpnRead, "error read learnError");
    is >> word;
    std::int64_t ranges = 0, after = 0;
    if (PeekInteger(is, ranges, after) && ranges > 0 && CountExceeds(after, static_cast<double>(ranges), kRangeChars))
        return FailCountExceeds(kBpnRead, "minMaxInputs", ranges);
    // An unreadable count raises there; entries that cannot be read leave the stream failed for
    // the range of outputs.
    is >> minMaxInputs;
    if (!(is >> word >> minOutput >> word >> maxOutput)) return Fail(kBpnRead, "error read min/max input/output");
    if (!(is >> bias)) return;  // the enum registry has raised

    std::int32_t n = 0;
    if (!(is >> word >> word >> n) || n < 1) return Fail(kBpnRead, "each layer should have at least one node");
    if (static_cast<std::size_t>(n) != minMaxInputs.size()) return Fail(kBpnRead, "size input layer != size minMaxInput");
    if (CountExceeds(CharsLeft(is), n, kValueChars)) return FailCountExceeds(kBpnRead, "nrnodes", n);
    Layer& input = layers.front();
    input = Layer{};
    input.nrNodes = n;
    input.nrWeights = 1;
    input.outputs.assign(static_cast<std::size_t>(n), 0.0);
    for (double& v : input.outputs)
        if (!(is >> v)) return Fail(kBpnRead, "error reading value for layer 1");

    for (std::size_t i = 1; i < layers.size(); ++i) {
        if (!(is >> word >> word >> n) || n < 1) return Fail(kBpnRead, "each layer should have at least one node");
        const std::int32_t k = layers[i - 1].nrNodes + (bias == Bias ? 1 : 0);
        // Per node five labels, its output and error, and k weights and k deltas.
        if (CountExceeds(CharsLeft(is), n, kValueChars * (7 + 2.0 * k))) return FailCountExceeds(kBpnRead, "nrnodes", n);
        Layer& layer = layers[i];
        layer = Layer{};
        layer.nrNodes = n;
        layer.nrWeights = k;
        const auto nodes = static_cast<std::size_t>(n);
        const auto count = nodes * static_cast<std::size_t>(k);
        layer.outputs.assign(nodes, 0.0);
        layer.errors.assign(nodes, 0.0);
        layer.weights.assign(count, 0.0);
        layer.deltas.assign(count, 0.0);
        for (std::size_t j = 0; j < nodes; ++j) {
            if (!(is >> word >> word >> layer.outputs[j] >> word >> layer.errors[j]))
                return Fail(kBpnRead, "invalid outputs or error value");
            is >> word;
            for (std::size_t w = 0; w < static_cast<std::size_t>(k); ++w)
                if (!(is >> layer.weights[w * nodes + j])) return Fail(kBpnRead, "invalid weightTab value");
            is >> word;
            for (std::size_t w = 0; w < static_cast<std::size_t>(k); ++w)
                if (!(is >> layer.deltas[w * nodes + j])) return Fail(kBpnRead, "invalid inputs value");
        }
    }
}

}  // namespace QZ_BPN
