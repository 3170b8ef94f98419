// Networks by name: deletion, the outputs of a plain network, reading a network of any kind from
// its file, and renaming.

#include <fstream>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "classifiers/text_forms.h"
#include "commands/classifiers/classifier_frame.h"
#include "commands/classifiers/classifier_rows.h"
#include "workspace/timer_bracket.h"

namespace QZ_Korvcore_V3::bpn_cmds {

using QZ_BPN::Error;
using QZ_BPN::operator<<;

namespace {
void DeleteBPNCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    static constexpr const char* kOperation = "BPNDeleteCmd";
    const std::string name = ReadNameArg(args);
    CheckArgs(args, kOperation);
    LookupBPN(name, kOperation);
    QZ_BPN::DeleteBPN(name);
}

// A plain network only; one number per input is read, the rest of the line is left.
void ProduceCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "BPNProduceCmd";
    const std::string name = ReadNameArg(args);
    CheckArgs(args, kOperation);
    const QZ_BPN::BPNMapRec& rec = LookupBPN(name, kOperation);
    if (rec.bpnType != QZ_BPN::kPlainNetwork) throw Error(kOperation, "operation not supported for this type of BPN");
    QZ_BPN::BPN& net = *rec.net;
    const int nrInputs = net.NrInputs();
    std::vector<double> inputs;
    for (int i = 0; i < nrInputs; ++i) {
        inputs.push_back(ReadRealArg(args));
        CheckArgs(args, kOperation);
    }
    std::vector<double> outputs;
    {
        const TimerBracket timed(*ws);
        net.Produce(inputs, outputs);
    }
    reply << outputs;
}

// The file's second word decides the kind of the new network, which is registered before the
// network reader fills it; the old network of the name is gone first, whatever comes of it.
void ReadBPNFromFileCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    static constexpr const char* kOperation = "ReadFromFileCmd";
    const std::string name = ReadNameArg(args);
    const std::string fileName = ReadNameArg(args);
    CheckArgs(args, kOperation);
    QZ_BPN::DeleteBPN(name);
    std::string type;
    {
        std::ifstream file(fileName, std::ios::in | std::ios::binary);
        if (!file.is_open()) throw Error(kOperation, "unable to open file " + fileName);
        std::string mark;
        file >> mark >> type;
        if (file.fail()) type.clear();
    }
    if (type == "BPN") {
        QZ_BPN::BPNMap()[name] = QZ_BPN::BPNMapRec(QZ_BPN::kPlainNetwork, std::make_shared<QZ_BPN::BPN>(), "");
    } else if (type == "BPN_Classifier") {
        QZ_BPN::BPNMap()[name] = QZ_BPN::BPNMapRec(QZ_BPN::kClassifier, std::make_shared<QZ_BPN::BPN_Classifier>(), "");
    } else if (QZ_BPN::ForImageTypeName(QZ_BPN::CISImageOrder{}, type, [](auto) {})) {
        QZ_BPN::CreateImageClassifier(name, type, 1, 1, 1, 1, QZ_BPN::NoBias, 0, 0);
    } else {
        throw Error(kOperation, "unkown bpn type" + type);
    }
    QZ_BPN::NetworkOf(LookupBPN(name, kOperation), kOperation).ReadFromFile(fileName);
    reply << type;
}

void RenameBPNCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    static constexpr const char* kOperation = "BPNRenameCmd";
    const std::string oldName = ReadNameArg(args);
    const std::string newName = ReadNameArg(args);
    CheckArgs(args, kOperation);
    const QZ_BPN::BPNMapRec rec = LookupBPN(oldName, kOperation);
    if (QZ_BPN::FindBPN(newName) != nullptr) throw Error(kOperation, "bpnName already exists: " + newName);
    QZ_BPN::BPNMap()[newName] = rec;
    QZ_BPN::BPNMap().erase(oldName);
}

}  // namespace

CmdIntRows NetworkDeletionCmdRows() {
    static constexpr CmdIntRow kRows[] = {{"bpn_delete", DeleteBPNCmd, "<bpnName> "}};
    return kRows;
}

CmdIntRows NetworkFileCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"bpn_produce", ProduceCmd, "<bpnName> <inputs>"},
        {"bpn_readfromfile", ReadBPNFromFileCmd, "<bpnName> <filename>"},
        {"bpn_rename", RenameBPNCmd, "<old bpnName> <new bpnName>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3::bpn_cmds
