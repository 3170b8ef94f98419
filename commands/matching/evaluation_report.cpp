/*
 * Turns the results of a class image set evaluation into the text answer of pm_evaluatecis. One
 * pass puts an image among the misclassified, the low-confidence ones or neither, counting the
 * first two and collecting their detail lines in separate streams. The counts are known only after
 * that pass, so the summary line is written then, followed by the two collected blocks.
 */
#include <sstream>
#include <vector>

#include "commands/matching/pm_cmd_rows.h"

namespace QZ_Korvcore_V3 {

namespace {
int DetailLevel(const std::string& word) {
    if (word == "LowDetails") return 1;
    if (word == "HighDetails") return 2;
    return 0;  // NoDetails, and any other word
}

// Reads matches[0] unconditionally, so r.matches must not be empty; the caller skips such results.
void WriteDetailLine(std::ostream& os, const CisEvalResult& r, bool everyError) {
    const MatchResult& m = r.matches[0];
    os << r.classId << ' ' << m.patternId << ' ' << r.imageIndex << ' ' << r.confidence << ' ' << m.error << ' '
       << m.scale << ' ' << m.angle;
    if (everyError) {
        // The error of every pattern, by pattern id.
        std::vector<const MatchResult*> byId(r.matches.size(), nullptr);
        // Puts the matches in id order, whatever order they came in: three matches with ids 2, 0,
        // 1 are printed as the errors of 0, 1, 2. An id outside 0 to size - 1 gets no slot and is
        // left out.
        for (const MatchResult& match : r.matches)
            if (match.patternId >= 0 && static_cast<std::size_t>(match.patternId) < byId.size())
                byId[static_cast<std::size_t>(match.patternId)] = &match;
        for (const MatchResult* match : byId)
            if (match != nullptr) os << ' ' << match->error;
    }
    os << '\n';
}
}  // namespace

void WriteEvaluationReport(const std::string& detailsStr, double minConfidence, const CisEvalTab& results,
                           float maxError, float meanError, std::ostream& reply) {
    const int level = DetailLevel(detailsStr);
    std::ostringstream misclassified, lowConfidence;
    int nrMisclassified = 0, nrLowConfidence = 0;
    for (const CisEvalResult& r : results) {
        // An image without matches counts in neither group.
        if (r.matches.empty()) continue;
        // The wrong pattern is tested first, so a misclassified image of low confidence is counted
        // once, as misclassified.
        if (r.matches[0].patternId != r.classId) {
            ++nrMisclassified;
            if (level > 0) WriteDetailLine(misclassified, r, level == 2);
        } else if (minConfidence > static_cast<double>(r.confidence)) {
            ++nrLowConfidence;
            if (level > 0) WriteDetailLine(lowConfidence, r, level == 2);
        }
    }
    reply << static_cast<double>(maxError) << ' ' << static_cast<double>(meanError) << ' ' << nrMisclassified << ' '
          << nrLowConfidence << '\n'
          << std::flush;
    reply << misclassified.str() << lowConfidence.str();
}

}  // namespace QZ_Korvcore_V3
