#pragma once
// Network files written by hand for the tests: the lines of the "QZ_BPN" format from a layer
// description, every node's value, error and delta 0 unless given.

#include <sstream>
#include <string>
#include <vector>

namespace network_text {

struct Layers {
    int inputs;
    // Per layer after the input layer, per node, its weights (the bias weight last with Bias).
    std::vector<std::vector<std::vector<double>>> weights;
};

inline std::string NetworkFile(const std::string& type, const std::string& function, const std::string& bias,
                               const std::vector<std::pair<double, double>>& ranges, double minOutput,
                               double maxOutput, const Layers& layers, double learnRate = 0.001,
                               double momentum = 0) {
    std::ostringstream os;
    os << "QZ_BPN " << type << " <not_specified> " << function << " nrlayers: " << layers.weights.size() + 1 << "\n";
    os << " learnRate: " << learnRate << "\n momentum: " << momentum << "\n learnError: 0\n";
    os << " minMaxInputs: " << ranges.size() << "\n";
    for (const auto& [lo, hi] : ranges) os << "(" << lo << "," << hi << ")\n";
    os << "\n minOutput: " << minOutput << " maxOutput: " << maxOutput << "\n" << bias << "\n";
    os << "layer:1   nrnodes: " << layers.inputs << "\n";
    for (int i = 0; i < layers.inputs; ++i) os << "0 ";
    os << "\n";
    for (std::size_t L = 0; L < layers.weights.size(); ++L) {
        os << "layer:" << L + 2 << "   nrnodes: " << layers.weights[L].size() << "\n";
        for (std::size_t j = 0; j < layers.weights[L].size(); ++j) {
            os << "node" << j + 1 << " output: 0 error: 0\nweights: ";
            for (double w : layers.weights[L][j]) os << w << " ";
            os << "\ndeltas: ";
            for (std::size_t k = 0; k < layers.weights[L][j].size(); ++k) os << "0 ";
            os << "\n";
        }
    }
    return os.str();
}

}  // namespace network_text
