// The classification commands: a classifier applied to one sample, whose input is given in the
// request, made from the pixels of a workspace image, or computed by a feature script from an
// image (all of it, or the features a selection word keeps). The plain forms answer the class
// and its confidence; the outputtab forms answer the confidence and store every output, ranked,
// in an array variable. The classification is timed, and for the script forms the timed
// commands of the script add to it.

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/number_text.h"
#include "classifiers/text_forms.h"
#include "commands/classifiers/classifier_frame.h"
#include "commands/classifiers/classifier_rows.h"
#include "workspace/korvsys_cmd_int.h"
#include "workspace/timer_bracket.h"

namespace QZ_Korvcore_V3::bpn_cmds {

using QZ_BPN::Error;
using QZ_BPN::operator>>;

namespace {
// "(id,value)" per output, the value as FloatToStr writes it, in the order of the table.
std::vector<std::string> OutputTabToStrings(const QZ_BPN::OutputTab& tab) {
    std::vector<std::string> texts;
    texts.reserve(tab.size());
    for (const auto& [id, value] : tab) texts.push_back("(" + std::to_string(id) + "," + QZ_Util::FloatToStr(value) + ")");
    return texts;
}

// The answer of a plain form, or the array and the answer of an outputtab form (arrayName set),
// from one classification of the input in the timer bracket.
template <class Classifier, class Input>
void ClassifyAndAnswer(KorvsysCmdInt& ws, std::ostream& reply, const std::string* arrayName, Classifier& classifier,
                       const Input& input) {
    double confidence = 0;
    if (arrayName == nullptr) {
        int classId = 0;
        {
            const TimerBracket timed(ws);
            classId = classifier.Classify(input, confidence);
        }
        reply << classId << ' ' << confidence;
        return;
    }
    QZ_BPN::OutputTab tab;
    {
        const TimerBracket timed(ws);
        confidence = classifier.ClassifyOutputTab(input, tab);
    }
    ws.SetArray(*arrayName, OutputTabToStrings(tab));
    reply << confidence;
}

void BPNClassifyCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "BPNClassifyCmd";
    const std::string name = ReadNameArg(args);
    CheckArgs(args, kOperation);
    const QZ_BPN::BPNMapRec& rec = LookupBPN(name, kOperation);
    RequireKind(rec, QZ_BPN::kClassifier, kOperation);
    QZ_BPN::BPN_Classifier& classifier = *rec.classifier;
    const std::vector<double> inputs = ReadReals(args, classifier.NrInputs(), kOperation, "input error");
    ClassifyAndAnswer(*ws, reply, nullptr, classifier, inputs);
}

// The image name (and the array argument) come after the network checks.
void ClassifyImage(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, const char* operation,
                   bool outputTab) {
    const std::string name = ReadNameArg(args);
    CheckArgs(args, operation);
    const QZ_BPN::BPNMapRec& rec = LookupBPN(name, operation);
    RequireKind(rec, QZ_BPN::kImageClassifier, operation);
    const std::string imageName = ReadNameArg(args);
    const std::string array = outputTab ? ReadPlainArg(args) : std::string();
    if (args.fail()) throw Error(operation, "invalid image name");
    const std::string arrayName = outputTab ? ArrayVarName(array, operation) : std::string();
    OnImageClassifier(rec, operation, [&]<class Img>(QZ_BPN::BPN_ImageClassifier<Img>& classifier) {
        const Img& image = *ws.CheckIs<Img>(imageName);
        ClassifyAndAnswer(ws, reply, outputTab ? &arrayName : nullptr, classifier, image);
    });
}

void BPNClassifyImageCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ClassifyImage(args, reply, *ws, "BPNClassifyImageCmd", false);
}

void BPNClassifyImageOutputTabCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ClassifyImage(args, reply, *ws, "BPNClassifyImageOutputTabCmd", true);
}

// Timer accumulation on while a feature script runs and its vector is classified; off when the
// command ends, whatever it was before and also after a failure.
class AccumulatingTimer {
public:
    explicit AccumulatingTimer(KorvsysCmdInt& ws) : ws(ws) { ws.SetTimerAccumulate(true); }
    ~AccumulatingTimer() { ws.SetTimerAccumulate(false); }
    AccumulatingTimer(const AccumulatingTimer&) = delete;
    AccumulatingTimer& operator=(const AccumulatingTimer&) = delete;

private:
    KorvsysCmdInt& ws;
};

// Every word is read before the network checks; a selection word that is not there fails in its
// reader. The script gets the image name as its only parameter; the command never looks the
// image up. The network is held while the script runs, which may delete its name.
void ClassifyFeatures(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, const char* operation,
                      bool selected, bool outputTab) {
    const std::string name = ReadNameArg(args);
    const std::string imageName = ReadPlainArg(args);
    const std::string script = ReadPlainArg(args);
    std::vector<bool> selection;
    if (selected) args >> selection;
    const std::string array = outputTab ? ReadPlainArg(args) : std::string();
    CheckArgs(args, operation);
    const QZ_BPN::BPNMapRec& rec = LookupBPN(name, operation);
    RequireKind(rec, QZ_BPN::kClassifier, operation);
    const std::shared_ptr<QZ_BPN::BPN_Classifier> classifier = rec.classifier;
    const std::string arrayName = outputTab ? ArrayVarName(array, operation) : std::string();
    {
        const AccumulatingTimer accumulating(ws);
        std::vector<std::string> lines = ws.GetScript(script);
        std::vector<double> features = QZ_BPN::StrToVectorDouble(ws.ExecuteScript(script, imageName, lines));
        if (selected) features = QZ_BPN::GetSelectedFeatures(features, selection);
        ClassifyAndAnswer(ws, reply, outputTab ? &arrayName : nullptr, *classifier, features);
    }
}

void BPNClassifyFeaturesCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ClassifyFeatures(args, reply, *ws, "BPNClassifyFeaturesCmd", false, false);
}

void BPNClassifySelFeaturesCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ClassifyFeatures(args, reply, *ws, "BPNClassifySelFeaturesCmd", true, false);
}

void BPNClassifyFeaturesOutputTabCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ClassifyFeatures(args, reply, *ws, "BPNClassifyFeaturesOutputTabCmd", false, true);
}

void BPNClassifySelFeaturesOutputTabCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ClassifyFeatures(args, reply, *ws, "BPNClassifySelFeaturesOutputTabCmd", true, true);
}
}  // namespace

CmdIntRows ClassificationCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"bpn_classify", BPNClassifyCmd, "<bpnName> <inputs>"},
        {"bpn_classifyimage", BPNClassifyImageCmd, "<bpnName> <image>"},
        {"bpn_classifyfeatures", BPNClassifyFeaturesCmd, "<bpnName> <image> <iscript>"},
        {"bpn_classifyselectedfeatures", BPNClassifySelFeaturesCmd, "<bpnName> <image> <iscript> <selected>"},
        {"bpn_classifyimageoutputtab", BPNClassifyImageOutputTabCmd, "<bpnName> <image> <&$arrayname>"},
        {"bpn_classifyfeaturesoutputtab", BPNClassifyFeaturesOutputTabCmd, "<bpnName> <image> <iscript> <&$arrayname>"},
        {"bpn_classifyselectedfeaturesoutputtab", BPNClassifySelFeaturesOutputTabCmd,
         "<bpnName> <image> <iscript> <selected> <&$arrayname>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3::bpn_cmds
