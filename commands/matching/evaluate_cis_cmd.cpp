// pm_evaluatecis: a blob matcher evaluated on a class image set of the neural-net commands'
// registry, whose class ids are the matcher's pattern ids.

#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "classifiers/nn_error.h"
#include "classifiers/registry/registries.h"
#include "classifiers/sets/class_image_set.h"
#include "commands/matching/matching_args.h"
#include "commands/matching/pm_cmd_rows.h"
#include "workspace/command_rows.h"
#include "workspace/timer_bracket.h"

namespace QZ_Korvcore_V3 {

namespace {
// Finds the matcher and the class image set by name, requires one pixel type for both, evaluates,
// and leaves the wording of the answer to WriteEvaluationReport.
void EvaluateCisCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kName = "EvaluateCisCmd";
    const std::string pmName = ReadNameWord(args);
    const std::string cisName = ReadNameWord(args);
    float beginAngle = 0, endAngle = 0;
    double minConfidence = 0;
    args >> beginAngle >> endAngle >> minConfidence;
    // Not checked against the known words here: the report treats any word other than LowDetails
    // and HighDetails as a request for no details.
    const std::string details = ReadPlainWord(args);
    CheckInput(args, kName);
    PMMapRec& rec = MatcherEntry(pmName, kName);
    const QZ_BPN::ClassSetMapRec* cis = QZ_BPN::FindClassSet(QZ_BPN::CISMap(), cisName);
    if (cis == nullptr) throw Error(kName, "unknown cisName: " + cisName);
    // The set is held through a void pointer, so this comparison of type names is what entitles
    // the static_cast below to use the matcher's Img.
    if (cis->imageType != rec.imageType)
        throw QZ_BPN::Error(kName, "class image set of type " + rec.imageType + " is expected");
    // Held for the call: the set stays whatever happens to its name.
    const std::shared_ptr<void> held = cis->set;
    CisEvalTab results;
    float meanError = 0;
    // Img comes from the matcher's entry. The call returns the maximum error, while results and
    // meanError are filled by reference. The timer bracket ends with the lambda, so writing the
    // report is not timed.
    const float maxError = WithMatcher(rec, [&]<class Img>(BlobMatcher<Img>& matcher) {
        const TimerBracket timed(*ws);
        return matcher.EvaluateClassImageSet(*static_cast<const QZ_BPN::ClassImageSet<Img>*>(held.get()), beginAngle,
                                             endAngle, results, meanError);
    });
    WriteEvaluationReport(details, minConfidence, results, maxError, meanError, reply);
}
}  // namespace

CmdIntRows EvaluationCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"pm_evaluatecis", EvaluateCisCmd, "<pmName> <cisName> <beginAngle> <endAngle> <minConfidence> <detailsStr>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
