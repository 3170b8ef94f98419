// The four commands that create a network under a name: a plain network from a layer list, a
// classifier, a classifier sized from a class feature set, and an image classifier. All but the
// last delete the old network of the name as soon as the name is read; the image classifier
// reads every argument first.

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "classifiers/network_enums.h"
#include "classifiers/text_forms.h"
#include "commands/classifiers/classifier_frame.h"
#include "commands/classifiers/classifier_rows.h"

namespace QZ_Korvcore_V3::bpn_cmds {

using QZ_BPN::Error;

namespace {
// The network name comes first; a create that fails after it leaves nothing under the name.
std::string ReadNewNetworkName(std::istream& args, const char* operation) {
    const std::string name = ReadNameArg(args);
    CheckArgs(args, operation);
    QZ_BPN::DeleteBPN(name);
    return name;
}

void StoreNetwork(const std::string& name, QZ_BPN::BPNType type, std::shared_ptr<void> network) {
    QZ_BPN::BPNMap()[name] = QZ_BPN::BPNMapRec(type, std::move(network), "");
}
// The words of the function and the bias and the range table raise their readers' own errors
// (the StrToEnum texts, "[operator>> MinMaxInputTab] read from inputstream failed"); the layer
// list is every integer that follows, up to the first word that is none.
void CreateBPNCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    static constexpr const char* kOperation = "BPNCreateCmd";
    const std::string name = ReadNewNetworkName(args, kOperation);
    QZ_BPN::ActivationFunction function{};
    QZ_BPN::BiasNodes bias{};
    args >> function >> bias;
    QZ_BPN::MinMaxInputTab ranges;
    args >> ranges;
    const double minOutput = ReadRealArg(args);
    const double maxOutput = ReadRealArg(args);
    if (args.fail()) throw Error(kOperation, "error read min/max input/output");
    std::vector<std::int32_t> layerSizes;
    for (std::int32_t size = 0; args >> size;) layerSizes.push_back(size);
    StoreNetwork(name, QZ_BPN::kPlainNetwork,
                 std::make_shared<QZ_BPN::BPN>(function, layerSizes, bias, ranges, minOutput, maxOutput));
}

// An unreadable size leaves the stream failed, so the bias reader then finds no word.
void CreateClassifierCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    static constexpr const char* kOperation = "BPNCreateClassifierCmd";
    const std::string name = ReadNewNetworkName(args, kOperation);
    const std::int32_t nrFeatures = ReadIntArg(args);
    const std::int32_t nrHiddens1 = ReadIntArg(args);
    const std::int32_t nrHiddens2 = ReadIntArg(args);
    const std::int32_t nrClasses = ReadIntArg(args);
    QZ_BPN::BiasNodes bias{};
    args >> bias;
    QZ_BPN::MinMaxInputTab ranges;
    args >> ranges;
    if (args.fail()) throw Error(kOperation, "invalid input param");
    StoreNetwork(name, QZ_BPN::kClassifier,
                 std::make_shared<QZ_BPN::BPN_Classifier>(nrFeatures, nrHiddens1, nrHiddens2, nrClasses, bias, ranges));
}

// One input per selected feature of the set, with its range, and one output per class.
void CreateFeatureClassifierCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    static constexpr const char* kOperation = "BPNCreatefeatureclassifierCmd";
    const std::string name = ReadNewNetworkName(args, kOperation);
    const std::string setName = ReadNameArg(args);
    CheckArgs(args, kOperation);
    const QZ_BPN::ClassSetMapRec* rec = QZ_BPN::FindClassSet(QZ_BPN::CFSMap(), setName);
    if (rec == nullptr) throw Error(kOperation, "unknown cfs_name" + setName);
    const std::int32_t nrHiddens1 = ReadIntArg(args);
    const std::int32_t nrHiddens2 = ReadIntArg(args);
    QZ_BPN::BiasNodes bias{};
    args >> bias;
    int nrFeatures = 0, nrClasses = 0;
    QZ_BPN::MinMaxInputTab ranges;
    const bool known = QZ_BPN::ForImageTypeName(QZ_BPN::CFSImageOrder{}, rec->imageType,
                                                [&]<class Img>(std::type_identity<Img>) {
                                                    const auto& set = *static_cast<QZ_BPN::ClassFeatureSet<Img>*>(rec->set.get());
                                                    nrFeatures = set.GetNrSelectedFeatures();
                                                    nrClasses = set.MaxClassId() + 1;
                                                    ranges = set.GetSelectedMinMaxTab();
                                                });
    if (!known) throw Error(kOperation, "unkown imageType: " + rec->imageType);
    StoreNetwork(name, QZ_BPN::kClassifier,
                 std::make_shared<QZ_BPN::BPN_Classifier>(nrFeatures, nrHiddens1, nrHiddens2, nrClasses, bias, ranges));
}

void CreateImageClassifierCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    static constexpr const char* kOperation = "BPNCreateImageClassifierCmd";
    const std::string name = ReadNameArg(args);
    const std::string imageType = ReadPlainArg(args);
    CheckArgs(args, kOperation);
    const std::int32_t nrPixels = ReadIntArg(args);
    const std::int32_t nrHiddens1 = ReadIntArg(args);
    const std::int32_t nrHiddens2 = ReadIntArg(args);
    const std::int32_t nrClasses = ReadIntArg(args);
    QZ_BPN::BiasNodes bias{};
    args >> bias;
    const double minInput = ReadRealArg(args);
    const double maxInput = ReadRealArg(args);
    if (args.fail()) throw Error(kOperation, "invalid input param");
    QZ_BPN::CreateImageClassifier(name, imageType, nrPixels, nrHiddens1, nrHiddens2, nrClasses, bias, minInput, maxInput);
}

}  // namespace

CmdIntRows NetworkCreationCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"bpn_create", CreateBPNCmd, "<bpnName> <func> <bias> <minMaxInputTab> <minOutput> <maxOutput> <layerdescrtab>"},
        {"bpn_createclassifier", CreateClassifierCmd,
         "<bpnName> <nrFeatures> <nrHiddens1> <nrHiddens2> <nrClasses> <bias> <minMaxInputTab>"},
        {"bpn_createfeatureclassifier", CreateFeatureClassifierCmd, "<bpnName> <cfs> <nrHiddens1> <nrHiddens2> <bias>"},
        {"bpn_createimageclassifier", CreateImageClassifierCmd,
         "<bpnName> <imageType> <nrPixels> <nrHiddens1> <nrHiddens2> <nrClasses> <bias> <minInput> <maxInput>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3::bpn_cmds
