// Training networks by name, and writing a network of any kind to its file. A plain network
// learns from inputs and targets in the request; a classifier from inputs with class ids, in the
// request or the selected features of a class feature set; an image classifier from workspace
// images with class ids, or a class image set. One step answers the sample's error, a set the
// largest and the mean error of its last epoch. Every check of the command comes before the
// training call, the only thing timed.

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "commands/classifiers/classifier_frame.h"
#include "commands/classifiers/classifier_rows.h"
#include "workspace/korvsys_cmd_int.h"
#include "workspace/timer_bracket.h"

namespace QZ_Korvcore_V3::bpn_cmds {

using QZ_BPN::Error;

namespace {
using TrainingVectors = std::vector<std::vector<double>>;

// The name and, behind it, the network of the kind the command trains.
const QZ_BPN::BPNMapRec& ReadTrainedNetwork(std::istream& args, QZ_BPN::BPNType kind, const char* operation) {
    const std::string name = ReadNameArg(args);
    CheckArgs(args, operation);
    const QZ_BPN::BPNMapRec& rec = LookupBPN(name, operation);
    RequireKind(rec, kind, operation);
    return rec;
}

// The rate and momentum of a single step, or the epochs, rate and momentum of a set.
struct TrainingWords {
    std::int32_t nrOfEpochs = 0;
    double learnRate = 0;
    double momentum = 0;
};

TrainingWords ReadStepWords(std::istream& args, const char* operation) {
    TrainingWords words;
    words.learnRate = ReadRealArg(args);
    words.momentum = ReadRealArg(args);
    CheckArgs(args, operation);
    return words;
}

TrainingWords ReadSetWords(std::istream& args, const char* operation) {
    TrainingWords words;
    words.nrOfEpochs = ReadIntArg(args);
    words.learnRate = ReadRealArg(args);
    words.momentum = ReadRealArg(args);
    CheckArgs(args, operation);
    return words;
}

std::int32_t ReadTrainingClass(std::istream& args, const char* operation, const char* message) {
    std::int32_t id = 0;
    if (!(args >> id)) throw Error(operation, message);
    return id;
}

// One set call in the timer bracket: train(avgError) gives the largest error.
template <class Train>
void TrainSetAndAnswer(KorvsysCmdInt& ws, std::ostream& reply, Train train) {
    double avgError = 0, largest = 0;
    {
        const TimerBracket timed(ws);
        largest = train(avgError);
    }
    reply << largest << ' ' << avgError;
}

void BPNTrainCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "BPNTrainCmd";
    QZ_BPN::BPN& net = *ReadTrainedNetwork(args, QZ_BPN::kPlainNetwork, kOperation).net;
    const TrainingWords words = ReadStepWords(args, kOperation);
    const std::vector<double> input = ReadReals(args, net.NrInputs(), kOperation, "not enough inputs");
    const std::vector<double> target = ReadReals(args, net.NrOutputs(), kOperation, "not enough targets");
    const TimerBracket timed(*ws);
    reply << net.Train(words.learnRate, words.momentum, input, target);
}

// The inputs behind their count, then the targets behind theirs.
void BPNTrainSetCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "BPNTrainSetCmd";
    QZ_BPN::BPN& net = *ReadTrainedNetwork(args, QZ_BPN::kPlainNetwork, kOperation).net;
    const TrainingWords words = ReadSetWords(args, kOperation);
    const auto [inputs, targets] = ReadSampleSet(args, net, kOperation);
    TrainSetAndAnswer(*ws, reply, [&](double& avgError) {
        return net.TrainSet(words.nrOfEpochs, words.learnRate, words.momentum, inputs, targets, avgError);
    });
}

void BPNTrainClassCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "BPNTrainClassCmd";
    QZ_BPN::BPN_Classifier& classifier = *ReadTrainedNetwork(args, QZ_BPN::kClassifier, kOperation).classifier;
    const TrainingWords words = ReadStepWords(args, kOperation);
    const std::vector<double> input = ReadReals(args, classifier.NrInputs(), kOperation, "not enough inputs");
    const std::int32_t classId = ReadTrainingClass(args, kOperation, "no valid class");
    const TimerBracket timed(*ws);
    reply << classifier.TrainClass(words.learnRate, words.momentum, input, classId);
}

// Sample after sample: the input values, then the class id.
void BPNTrainClassSetCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "BPNTrainClassSetCmd";
    QZ_BPN::BPN_Classifier& classifier = *ReadTrainedNetwork(args, QZ_BPN::kClassifier, kOperation).classifier;
    const TrainingWords words = ReadSetWords(args, kOperation);
    const std::int32_t setSize = ReadCount(args, kOperation, "input error in setSize");
    const int nrInputs = classifier.NrInputs();
    TrainingVectors inputs;
    std::vector<int> classIds;
    for (std::int32_t i = 0; i < setSize; ++i) {
        inputs.push_back(ReadReals(args, nrInputs, kOperation, "not enough inputs"));
        classIds.push_back(ReadTrainingClass(args, kOperation, "invalid class"));
    }
    TrainSetAndAnswer(*ws, reply, [&](double& avgError) {
        return classifier.TrainClassSet(words.nrOfEpochs, words.learnRate, words.momentum, inputs, classIds, avgError);
    });
}

void BPNTrainImageCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "BPNTrainImageCmd";
    const QZ_BPN::BPNMapRec& rec = ReadTrainedNetwork(args, QZ_BPN::kImageClassifier, kOperation);
    const double learnRate = ReadRealArg(args);
    const double momentum = ReadRealArg(args);
    const std::string imageName = ReadNameArg(args);
    const std::int32_t classId = ReadIntArg(args);
    CheckArgs(args, kOperation);
    OnImageClassifier(rec, kOperation, [&]<class Img>(QZ_BPN::BPN_ImageClassifier<Img>& classifier) {
        const Img& image = *ws->CheckIs<Img>(imageName);
        const TimerBracket timed(*ws);
        reply << classifier.TrainImage(learnRate, momentum, image, classId);
    });
}

// Every image name first, each checked and copied as it comes, then the count of class ids and
// the ids.
void BPNTrainImageSetCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "BPNTrainImageSetCmd";
    const QZ_BPN::BPNMapRec& rec = ReadTrainedNetwork(args, QZ_BPN::kImageClassifier, kOperation);
    const TrainingWords words = ReadSetWords(args, kOperation);
    const std::int32_t setSize = ReadCount(args, kOperation, "input error");
    OnImageClassifier(rec, kOperation, [&]<class Img>(QZ_BPN::BPN_ImageClassifier<Img>& classifier) {
        std::vector<Img> images;
        for (std::int32_t i = 0; i < setSize; ++i) {
            const std::string imageName = ReadNameArg(args);
            if (args.fail()) throw Error(kOperation, "image name expected");
            images.push_back(*ws->CheckIs<Img>(imageName));
        }
        std::int32_t classesSize = 0;
        if (!(args >> classesSize)) throw Error(kOperation, "classesSize expected");
        if (classesSize != setSize) throw Error(kOperation, "setSize images != classes");
        std::vector<int> classIds;
        for (std::int32_t i = 0; i < classesSize; ++i) classIds.push_back(ReadTrainingClass(args, kOperation, "invalid class"));
        TrainSetAndAnswer(*ws, reply, [&](double& avgError) {
            return classifier.TrainImageSet(words.nrOfEpochs, words.learnRate, words.momentum, images, classIds,
                                            avgError);
        });
    });
}

// The set's image class must be the classifier's.
void TrainCISCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "TrainCISCmd";
    const std::string name = ReadNameArg(args);
    const std::string setName = ReadNameArg(args);
    CheckArgs(args, kOperation);
    const QZ_BPN::BPNMapRec& rec = LookupBPN(name, kOperation);
    RequireKind(rec, QZ_BPN::kImageClassifier, kOperation);
    const QZ_BPN::ClassSetMapRec& setRec = LookupSet<ImageSets>(setName, kOperation);
    const TrainingWords words = ReadSetWords(args, kOperation);
    OnImageClassifier(rec, kOperation, [&]<class Img>(QZ_BPN::BPN_ImageClassifier<Img>& classifier) {
        RequireSetOfClassifierType(rec, setRec, kOperation);
        const auto& set = *static_cast<const QZ_BPN::ClassImageSet<Img>*>(setRec.set.get());
        TrainSetAndAnswer(*ws, reply, [&](double& avgError) {
            return classifier.TrainClassImageSet(words.nrOfEpochs, words.learnRate, words.momentum, set, avgError);
        });
    });
}

// The classifier learns the selected features of every image of the set, in set order.
void TrainCFSCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "TrainCFSCmd";
    const std::string name = ReadNameArg(args);
    const std::string setName = ReadNameArg(args);
    CheckArgs(args, kOperation);
    const QZ_BPN::BPNMapRec& rec = LookupBPN(name, kOperation);
    RequireKind(rec, QZ_BPN::kClassifier, kOperation);
    const QZ_BPN::ClassSetMapRec& setRec = LookupSet<FeatureSets>(setName, kOperation);
    const TrainingWords words = ReadSetWords(args, kOperation);
    TrainingVectors inputs;
    std::vector<int> classIds;
    const bool known = QZ_BPN::ForImageTypeName(QZ_BPN::CFSImageOrder{}, setRec.imageType,
                                                [&]<class Img>(std::type_identity<Img>) {
                                                    static_cast<const QZ_BPN::ClassFeatureSet<Img>*>(setRec.set.get())
                                                        ->GetSelectedFeaturesAndClassIds(inputs, classIds);
                                                });
    if (!known) throw Error(kOperation, "unkown imageType: " + setRec.imageType);
    QZ_BPN::BPN_Classifier& classifier = *rec.classifier;
    TrainSetAndAnswer(*ws, reply, [&](double& avgError) {
        return classifier.TrainClassSet(words.nrOfEpochs, words.learnRate, words.momentum, inputs, classIds, avgError);
    });
}

// The file name is read after the network is found; a network without layers makes no file.
void BPNWriteToFileCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    static constexpr const char* kOperation = "BPNWriteToFileCmd";
    const std::string name = ReadNameArg(args);
    CheckArgs(args, kOperation);
    const QZ_BPN::BPNMapRec& rec = LookupBPN(name, kOperation);
    const std::string fileName = ReadNameArg(args);
    CheckArgs(args, kOperation);
    AnyNetwork(rec, kOperation, "unkown bpn type").WriteToFile(fileName);
}
}  // namespace

CmdIntRows TrainingCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"bpn_train", BPNTrainCmd, "<bpnName> <learnRate> <momentum> <input> <target>"},
        {"bpn_trainset", BPNTrainSetCmd, "<bpnName> <nrOfEpochs> <learnRate> <momentum> <inputs> <targets>"},
        {"bpn_trainclass", BPNTrainClassCmd, "<bpnName> <learnRate> <momentum> <input> <class>"},
        {"bpn_trainclassset", BPNTrainClassSetCmd,
         "<bpnName> <nrOfEpochs> <learnRate> <momentum> <setsize> <input class> ..."},
        {"bpn_trainimage", BPNTrainImageCmd, "<bpnName> <learnRate> <momentum> <image> <class>"},
        {"bpn_trainimageset", BPNTrainImageSetCmd,
         "<bpnName> <nrOfEpochs> <learnRate> <momentum> <setsize> <image class> ..."},
        {"bpn_traincis", TrainCISCmd, "<bpnName> <cisName> <nrOfEpochs> <mode> <learnRate> <momentum>"},
        {"bpn_traincfs", TrainCFSCmd, "<bpnName> <cfsName> <nrOfEpochs> <mode> <learnRate> <momentum>"},
        {"bpn_writetofile", BPNWriteToFileCmd, "<bpnName> <filename>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3::bpn_cmds
