#pragma once
// The row lists of the pattern-matching family, in their order of registration.

#include <ostream>
#include <string>

#include "ops/matching/match_types.h"
#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

CmdIntRows BlobFindingCmdRows();          // findoccludedblob, findblob
CmdIntRows PatternMatcherCmdRows();       // pm_addpattern .. pm_delete
CmdIntRows EvaluationCmdRows();           // pm_evaluatecis
CmdIntRows PatternMatcherQueryCmdRows();  // pm_removepattern .. pm_writetofile

// The report of pm_evaluatecis: "maxError meanError misclassified lowConfidence" and "\n" in the
// answer's own number format, then one detail line per misclassified image and one per image of
// low confidence (LowDetails; HighDetails adds every pattern's error), six significant digits.
void WriteEvaluationReport(const std::string& detailsStr, double minConfidence, const CisEvalTab& results,
                           float maxError, float meanError, std::ostream& reply);

}  // namespace QZ_Korvcore_V3
