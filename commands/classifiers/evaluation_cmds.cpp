// The evaluation commands: how well a network fits samples whose answers are known. A plain
// network against target vectors (one sample, or a set); a classifier against class ids (one
// feature vector, a set given in the request, or a class feature set by name); an image
// classifier against class ids (one workspace image, a list of them, or a class image set by
// name). The set forms of the classifiers answer with the evaluation report. Nothing is
// changed, only the evaluation is timed, and nothing is written before it has returned.

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "classifiers/text_forms.h"
#include "commands/classifiers/classifier_frame.h"
#include "commands/classifiers/classifier_rows.h"
#include "commands/classifiers/evaluation_report.h"
#include "workspace/korvsys_cmd_int.h"
#include "workspace/timer_bracket.h"

namespace QZ_Korvcore_V3::bpn_cmds {

using QZ_BPN::Error;
using QZ_BPN::operator<<;

namespace {
using SampleVectors = std::vector<std::vector<double>>;

// The result of a classifier's evaluation on a set, handed to the report.
struct SetEvaluation {
    std::vector<int> classesFound;
    std::vector<double> confidences;
    SampleVectors outputs;
    double meanError = 0;
    double maxError = 0;
};

// The name and, behind it, the network of the kind the command evaluates.
const QZ_BPN::BPNMapRec& ReadEvaluatedNetwork(std::istream& args, QZ_BPN::BPNType kind, const char* operation) {
    const std::string name = ReadNameArg(args);
    CheckArgs(args, operation);
    const QZ_BPN::BPNMapRec& rec = LookupBPN(name, operation);
    RequireKind(rec, kind, operation);
    return rec;
}

std::int32_t ReadClassId(std::istream& args, const char* operation, const char* message) {
    std::int32_t id = 0;
    if (!(args >> id)) throw Error(operation, message);
    return id;
}

// The error, the class found, the confidence and the mapped outputs of one sample.
void WriteClassEvaluation(std::ostream& reply, double error, int classFound, double confidence,
                          const std::vector<double>& outputs) {
    reply << error << ' ' << classFound << ' ' << confidence << ' ' << outputs;
}

// The minimum confidence and the detail word that come before a classifier set.
struct ReportWords {
    double minConfidence = 0;
    std::string details;
};

void WriteSetReport(const ReportWords& words, const std::vector<int>& classesExp, const SetEvaluation& e, std::ostream& reply) {
    WriteEvaluationReport(words.details, words.minConfidence, e.maxError, e.meanError, classesExp, e.classesFound,
                          e.confidences, e.outputs, reply);
}

void BPNEvaluateCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "BPNEvaluateCmd";
    QZ_BPN::BPN& net = *ReadEvaluatedNetwork(args, QZ_BPN::kPlainNetwork, kOperation).net;
    const std::vector<double> inputs = ReadReals(args, net.NrInputs(), kOperation, "not enough inputs");
    const std::vector<double> targets = ReadReals(args, net.NrOutputs(), kOperation, "not enough targets");
    std::vector<double> outputs;
    double error = 0;
    {
        const TimerBracket timed(*ws);
        error = net.Evaluate(inputs, targets, outputs);
    }
    reply << error << ' ' << outputs;
}

void BPNEvaluateClassCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "BPNEvaluateClassCmd";
    QZ_BPN::BPN_Classifier& classifier = *ReadEvaluatedNetwork(args, QZ_BPN::kClassifier, kOperation).classifier;
    const std::vector<double> inputs = ReadReals(args, classifier.NrInputs(), kOperation, "not enough inputs");
    const int classExp = ReadClassId(args, kOperation, "no valid class");
    std::vector<double> outputs;
    int classFound = 0;
    double confidence = 0, error = 0;
    {
        const TimerBracket timed(*ws);
        error = classifier.EvaluateClass(inputs, classExp, classFound, confidence, outputs);
    }
    WriteClassEvaluation(reply, error, classFound, confidence, outputs);
}

void BPNEvaluateImageCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "BPNEvaluateImageCmd";
    const QZ_BPN::BPNMapRec& rec = ReadEvaluatedNetwork(args, QZ_BPN::kImageClassifier, kOperation);
    const std::string imageName = ReadNameArg(args);
    const std::int32_t classExp = ReadIntArg(args);
    CheckArgs(args, kOperation);
    OnImageClassifier(rec, kOperation, [&]<class Img>(QZ_BPN::BPN_ImageClassifier<Img>& classifier) {
        const Img& image = *ws->CheckIs<Img>(imageName);
        std::vector<double> outputs;
        int classFound = 0;
        double confidence = 0, error = 0;
        {
            const TimerBracket timed(*ws);
            error = classifier.EvaluateImage(image, classExp, classFound, confidence, outputs);
        }
        WriteClassEvaluation(reply, error, classFound, confidence, outputs);
    });
}

// The network, the set and the two report words, all read before either is looked up.
struct NamedSetRequest {
    std::string network;
    std::string set;
    ReportWords words;
};

NamedSetRequest ReadNamedSetRequest(std::istream& args, const char* operation) {
    NamedSetRequest request;
    request.network = ReadNameArg(args);
    request.set = ReadNameArg(args);
    request.words.minConfidence = ReadRealArg(args);
    request.words.details = ReadPlainArg(args);
    CheckArgs(args, operation);
    return request;
}

// The classifier sees the selected features of every image of the set, in set order.
void EvaluateCFSCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "EvaluateCFSCmd";
    const NamedSetRequest request = ReadNamedSetRequest(args, kOperation);
    const QZ_BPN::BPNMapRec& rec = LookupBPN(request.network, kOperation);
    RequireKind(rec, QZ_BPN::kClassifier, kOperation);
    const QZ_BPN::ClassSetMapRec& setRec = LookupSet<FeatureSets>(request.set, kOperation);
    QZ_BPN::BPN_Classifier& classifier = *rec.classifier;
    const bool known = QZ_BPN::ForImageTypeName(
        QZ_BPN::CFSImageOrder{}, setRec.imageType, [&]<class Img>(std::type_identity<Img>) {
            const auto& set = *static_cast<const QZ_BPN::ClassFeatureSet<Img>*>(setRec.set.get());
            SampleVectors inputs;
            std::vector<int> classIds;
            set.GetSelectedFeaturesAndClassIds(inputs, classIds);
            SetEvaluation e;
            {
                const TimerBracket timed(*ws);
                e.maxError = classifier.EvaluateClassSet(inputs, classIds, e.classesFound, e.confidences, e.outputs,
                                                         e.meanError);
            }
            std::vector<int> classesExp;
            set.GetClassIdTab(classesExp);
            WriteSetReport(request.words, classesExp, e, reply);
        });
    if (!known) throw Error(kOperation, "unkown imageType: " + setRec.imageType);
}

// The set must be of the classifier's image type.
void EvaluateCISCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "EvaluateCISCmd";
    const NamedSetRequest request = ReadNamedSetRequest(args, kOperation);
    const QZ_BPN::BPNMapRec& rec = LookupBPN(request.network, kOperation);
    RequireKind(rec, QZ_BPN::kImageClassifier, kOperation);
    const QZ_BPN::ClassSetMapRec& setRec = LookupSet<ImageSets>(request.set, kOperation);
    OnImageClassifier(rec, kOperation, [&]<class Img>(QZ_BPN::BPN_ImageClassifier<Img>& classifier) {
        RequireSetOfClassifierType(rec, setRec, kOperation);
        const auto& set = *static_cast<const QZ_BPN::ClassImageSet<Img>*>(setRec.set.get());
        SetEvaluation e;
        {
            const TimerBracket timed(*ws);
            e.maxError = classifier.EvaluateClassImageSet(set, e.classesFound, e.confidences, e.outputs, e.meanError);
        }
        std::vector<int> classesExp;
        set.GetClassIdTab(classesExp);
        WriteSetReport(request.words, classesExp, e, reply);
    });
}

// The network and the two report words come first, then the samples behind their count.
const QZ_BPN::BPNMapRec& ReadReportedNetwork(std::istream& args, QZ_BPN::BPNType kind, const char* operation,
                                             ReportWords& words) {
    const std::string name = ReadNameArg(args);
    words.minConfidence = ReadRealArg(args);
    words.details = ReadPlainArg(args);
    CheckArgs(args, operation);
    const QZ_BPN::BPNMapRec& rec = LookupBPN(name, operation);
    RequireKind(rec, kind, operation);
    return rec;
}

// Sample after sample: the input values, then the class id.
void BPNEvaluateClassSetCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "BPNEvaluateClassSetCmd";
    ReportWords words;
    QZ_BPN::BPN_Classifier& classifier =
        *ReadReportedNetwork(args, QZ_BPN::kClassifier, kOperation, words).classifier;
    const std::int32_t setSize = ReadCount(args, kOperation, "input error in setSize");
    const int nrInputs = classifier.NrInputs();
    SampleVectors inputs;
    std::vector<int> classesExp;
    for (std::int32_t i = 0; i < setSize; ++i) {
        inputs.push_back(ReadReals(args, nrInputs, kOperation, "not enough inputs"));
        classesExp.push_back(ReadClassId(args, kOperation, "invalid class"));
    }
    SetEvaluation e;
    {
        const TimerBracket timed(*ws);
        e.maxError =
            classifier.EvaluateClassSet(inputs, classesExp, e.classesFound, e.confidences, e.outputs, e.meanError);
    }
    WriteSetReport(words, classesExp, e, reply);
}

// Pair after pair: the image name, then its class id. Every image must be of the classifier's
// type, which is known before the first one is read.
void BPNEvaluateImageSetCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "BPNEvaluateImageSetCmd";
    ReportWords words;
    const QZ_BPN::BPNMapRec& rec = ReadReportedNetwork(args, QZ_BPN::kImageClassifier, kOperation, words);
    const std::int32_t count = ReadCount(args, kOperation, "input error");
    OnImageClassifier(rec, kOperation, [&]<class Img>(QZ_BPN::BPN_ImageClassifier<Img>& classifier) {
        std::vector<Img> images;
        std::vector<int> classesExp;
        for (std::int32_t i = 0; i < count; ++i) {
            const std::string imageName = ReadNameArg(args);
            if (args.fail()) throw Error(kOperation, "image name expected");
            images.push_back(*ws->CheckIs<Img>(imageName));
            classesExp.push_back(ReadClassId(args, kOperation, "invalid class"));
        }
        SetEvaluation e;
        {
            const TimerBracket timed(*ws);
            e.maxError = classifier.EvaluateImageSet(images, classesExp, e.classesFound, e.confidences, e.outputs,
                                                     e.meanError);
        }
        WriteSetReport(words, classesExp, e, reply);
    });
}

// All inputs behind their count, then all targets behind theirs.
void BPNEvaluateSetCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "BPNEvaluateSetCmd";
    QZ_BPN::BPN& net = *ReadEvaluatedNetwork(args, QZ_BPN::kPlainNetwork, kOperation).net;
    const auto [inputs, targets] = ReadSampleSet(args, net, kOperation);
    SampleVectors outputs;
    double maxError = 0, meanError = 0;
    {
        const TimerBracket timed(*ws);
        maxError = net.EvaluateSet(inputs, targets, outputs, meanError);
    }
    reply << maxError << ' ' << meanError << '\n';
    for (const std::vector<double>& out : outputs) reply << out << '\n';
}
}  // namespace

CmdIntRows EvaluationCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"bpn_evaluate", BPNEvaluateCmd, "<bpnName> <input> <target>"},
        {"bpn_evaluateclass", BPNEvaluateClassCmd, "<bpnName> <input> <classExp>"},
        {"bpn_evaluatecfs", EvaluateCFSCmd, "<bpnName> <cfsName> <minConfidence> <NoDetails | LowDetails | HighDetails>"},
        {"bpn_evaluatecis", EvaluateCISCmd, "<bpnName> <cisName> <minConfidence> <NoDetails | LowDetails | HighDetails>"},
        {"bpn_evaluateimage", BPNEvaluateImageCmd, "<bpnName> <imageName> <classExp>"},
        {"bpn_evaluateimageset", BPNEvaluateImageSetCmd,
         "<bpnName> <minConfidence> <NoDetails | LowDetails | HighDetails> <images> <classes>"},
        {"bpn_evaluateclassset", BPNEvaluateClassSetCmd,
         "<bpnName> <minConfidence> <NoDetails | LowDetails | HighDetails> <inputs> <classes>"},
        {"bpn_evaluateset", BPNEvaluateSetCmd, "<bpnName> <inputs> <targets>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3::bpn_cmds
