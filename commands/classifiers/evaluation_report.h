#pragma once
// The report of a classifier evaluated on a set of samples with known classes:
//     <maximum error> <mean error> <misclassified> <low confidence>
// then, at "LowDetails" and "HighDetails" (matched exactly; any other word gives the summary
// alone), one line per misclassified sample and then one per sample found in its class with a
// confidence below minConfidence, each in sample order:
//     <expected id> <found id> <confidence> <run index>[ <outputs as a vector>]
// the outputs at "HighDetails" only. The run index counts the samples since the expected id last
// changed (a class set's image index within its class). Numbers go in the reply's format.

#include <ostream>
#include <string>
#include <vector>

namespace QZ_Korvcore_V3::bpn_cmds {

void WriteEvaluationReport(const std::string& details, double minConfidence, double maxError, double meanError,
                           const std::vector<int>& classesExp, const std::vector<int>& classesFound,
                           const std::vector<double>& confidences, const std::vector<std::vector<double>>& outputs,
                           std::ostream& reply);

}  // namespace QZ_Korvcore_V3::bpn_cmds
