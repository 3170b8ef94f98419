// Editing a class feature set without its images: the selection of features (one at a time or
// the whole table), the feature vector of one image, the ranges of the features and the name of
// the feature script. Each change is one call after every check of the command.

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "classifiers/file_fields.h"
#include "classifiers/text_forms.h"
#include "commands/classifiers/classifier_frame.h"
#include "commands/classifiers/classifier_rows.h"

namespace QZ_Korvcore_V3::bpn_cmds {

using QZ_BPN::Error;
using QZ_BPN::operator>>;
using QZ_BPN::operator<<;

namespace {
// Only the flag 1 selects; the answer is the flag the feature had.
void SelectFeatureCFSCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    static constexpr const char* kOperation = "SelectFeatureCFSCmd";
    const std::string name = ReadNameArg(args);
    const std::string featureName = ReadPlainArg(args);
    const std::int32_t flag = ReadIntArg(args);
    CheckArgs(args, kOperation);
    OnSet<FeatureSets>(name, kOperation,
                       [&](auto& set) { reply << (set.SelectFeature(featureName, flag == 1) ? '1' : '0'); });
}

// The values are every number up to the end of the line or the first word that is none.
void SetFeaturesImageCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    static constexpr const char* kOperation = "SetFeaturesImageCmd";
    const std::string name = ReadNameArg(args);
    const std::string className = ReadPlainArg(args);
    const std::int32_t imageIndex = ReadIntArg(args);
    CheckArgs(args, kOperation);
    std::vector<double> values;
    for (double v = 0; args >> v;) values.push_back(v);
    OnSet<FeatureSets>(name, kOperation, [&](auto& set) { set.SetFeaturesImage(className, imageIndex, values); });
}

// A count that cannot be read fails in the table's reader; a negative count, or one the rest
// of the line cannot hold, is an input error here before the table is sized.
void SetMinMaxTabCFSCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    static constexpr const char* kOperation = "SetMinMaxTabCFSCmd";
    const std::string name = ReadNameArg(args);
    std::int64_t count = 0, charsAfter = 0;
    if (!args.fail() && QZ_BPN::PeekInteger(args, count, charsAfter) &&
        (count < 0 || QZ_BPN::CountExceeds(charsAfter, static_cast<double>(count), 1)))
        throw Error(kOperation, "input error");
    QZ_BPN::MinMaxInputTab tab;
    args >> tab;
    CheckArgs(args, kOperation);
    OnSet<FeatureSets>(name, kOperation, [&](auto& set) { set.SetMinMaxTab(tab); });
}

// A quoted name may hold blanks; one without a word stores "<no_script_name>".
void SetScriptNameCFSCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    static constexpr const char* kOperation = "SetScriptNameCFSCmd";
    const std::string name = ReadNameArg(args);
    const std::string scriptName = ReadNameArg(args);
    CheckArgs(args, kOperation);
    OnSet<FeatureSets>(name, kOperation, [&](auto& set) { set.SetScriptName(scriptName); });
}

// The answer is the selection as it was.
void SetSelectTabCFSCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    static constexpr const char* kOperation = "SetSelectTabCFSCmd";
    const std::string name = ReadNameArg(args);
    std::vector<bool> flags;
    args >> flags;
    CheckArgs(args, kOperation);
    OnSet<FeatureSets>(name, kOperation, [&](auto& set) {
        const std::vector<bool> before = set.GetSelectTab();
        set.SetSelectTab(flags);
        reply << before;
    });
}
}  // namespace

CmdIntRows FeatureSelectionCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"cfs_selectfeature", SelectFeatureCFSCmd, "<cfsName> <featureName> <0|1>"},
        {"cfs_setminmaxtab", SetMinMaxTabCFSCmd, "<cfsName> <minmaxinputtab>"},
        {"cfs_setscriptname", SetScriptNameCFSCmd, "<cfsName> <scriptName>"},
        {"cfs_setfeaturesimage", SetFeaturesImageCmd, "<cfsName> <className> <imageIndex> <features>"},
        {"cfs_setselecttab", SetSelectTabCFSCmd, "<cfsName> <selecttab>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3::bpn_cmds
