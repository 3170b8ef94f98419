/*
 * One pass over the samples counts the two kinds of failure and collects their lines in two
 * buffers; the reply is written only afterwards, since the summary line with both counts comes
 * first.
 */
#include "commands/classifiers/evaluation_report.h"

#include <algorithm>
#include <sstream>

#include "classifiers/text_forms.h"

namespace QZ_Korvcore_V3::bpn_cmds {

using QZ_BPN::operator<<;

void WriteEvaluationReport(const std::string& details, double minConfidence, double maxError, double meanError,
                           const std::vector<int>& classesExp, const std::vector<int>& classesFound,
                           const std::vector<double>& confidences, const std::vector<std::vector<double>>& outputs,
                           std::ostream& reply) {
    const bool high = details == "HighDetails";
    const bool lines = high || details == "LowDetails";
    std::ostringstream misclassifiedLines, lowConfidenceLines;
    // A new string stream has default formatting, so the reply's precision and flags are copied
    // for the detail lines to match the summary.
    misclassifiedLines.copyfmt(reply);
    lowConfidenceLines.copyfmt(reply);
    int misclassified = 0, lowConfidence = 0;
    int previousExp = -1, runIndex = 0;
    // The shortest vector bounds the loop; samples beyond it are neither counted nor listed.
    const std::size_t n = std::min({classesFound.size(), classesExp.size(), confidences.size(), outputs.size()});
    for (std::size_t i = 0; i < n; ++i) {
        // Runs before any skip, so correctly classified samples count too: expected ids 4 4 7 7
        // give 0 1 0 1.
        runIndex = classesExp[i] == previousExp ? runIndex + 1 : 0;
        previousExp = classesExp[i];
        std::ostringstream* line = nullptr;
        if (classesFound[i] != classesExp[i]) {
            ++misclassified;
            line = &misclassifiedLines;
        } else if (minConfidence > confidences[i]) {  // a confidence that is not a number passes
            ++lowConfidence;
            line = &lowConfidenceLines;
        }
        if (line == nullptr || !lines) continue;
        *line << classesExp[i] << ' ' << classesFound[i] << ' ' << confidences[i] << ' ' << runIndex;
        if (high) *line << ' ' << outputs[i];
        *line << '\n';
    }
    reply << maxError << ' ' << meanError << ' ' << misclassified << ' ' << lowConfidence << '\n'
          << misclassifiedLines.str() << lowConfidenceLines.str();
}

}  // namespace QZ_Korvcore_V3::bpn_cmds
