// Feature vectors by script: cfs_calcfeatures hands every image of a class feature set, class by
// class, to an internal script of the workspace as the image "__cfsImage", stores the vector the
// script answers as that image's features, and recomputes the feature ranges at the end.

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/word_text.h"
#include "classifiers/text_forms.h"
#include "commands/classifiers/classifier_frame.h"
#include "commands/classifiers/classifier_rows.h"
#include "core/display_lut.h"
#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3::bpn_cmds {

using QZ_BPN::Error;

namespace {
constexpr const char* kCfsImage = "__cfsImage";

// Each image goes to the script as a copy of its own, which the request "icall <script>
// __cfsImage" sees as an ordinary workspace image; the answer before its elapsed time is a count
// and that many numbers. The counts are asked anew before every step, as the script may change
// the set; every access is checked. A failure stops at once: what was stored stays, the ranges
// are not recomputed, and "__cfsImage" stays when the failure came while it was there.
template <class NumImageT>
void CalcFeaturesCFS(QZ_BPN::ClassFeatureSet<NumImageT>& set, const std::string& scriptName, KorvsysCmdInt& ws) {
    const std::string request = "icall " + scriptName + " " + kCfsImage;
    for (int classId = 0; classId <= set.MaxClassId(); ++classId) {
        const std::string className = set.ClassName(classId);
        if (set.NrOfImages(className) == 0) throw Error("CalcFeaturesCFS", "no images for class " + className);
        for (int index = 0; index < set.NrOfImages(className); ++index) {
            auto copy = std::make_unique<NumImageT>();
            *copy = set.GetImage(className, index);
            ws.InsertImage(kCfsImage, std::move(copy), DisplayLUT::Default, "CalcFeaturesCFS", true);
            const std::vector<double> features = QZ_BPN::StrToVectorDouble(QZ_Util::StripExecTime(ws.ExecRequest(request)));
            set.SetFeaturesImage(className, index, features);
            ws.EraseImage(kCfsImage);
        }
    }
    set.CalcMinMaxTab();
}

// The script name is a plain word: quotes stay part of it. The set is held while the scripts
// run, so a script that deletes its name does not take it away from under the loop.
void CalcFeaturesCFSCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "CalcFeaturesCFSCmd";
    const std::string name = ReadNameArg(args);
    const std::string scriptName = ReadPlainArg(args);
    CheckArgs(args, kOperation);
    const QZ_BPN::ClassSetMapRec held = LookupSet<FeatureSets>(name, kOperation);
    FeatureSets::Dispatch(held, kOperation, [&](auto& set) { CalcFeaturesCFS(set, scriptName, *ws); });
}
}  // namespace

CmdIntRows FeatureCalcCmdRows() {
    static constexpr CmdIntRow kRows[] = {{"cfs_calcfeatures", CalcFeaturesCFSCmd, "<cfsName> <internalScriptName>"}};
    return kRows;
}

}  // namespace QZ_Korvcore_V3::bpn_cmds
