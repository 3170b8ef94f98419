// What a network of any kind tells of itself: its learn rate, momentum and last training error,
// the name of its training set, its number of layers and the size of one layer. An image
// classifier answers for the classifier it is. Nothing changes.

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

#include "commands/classifiers/classifier_frame.h"
#include "commands/classifiers/classifier_rows.h"

namespace QZ_Korvcore_V3::bpn_cmds {

namespace {
// The network of the name the request gives; f(network) writes the answer.
template <class F>
void AnswerOfNetwork(std::istream& args, const char* operation, F&& f) {
    const std::string name = ReadNameArg(args);
    CheckArgs(args, operation);
    f(AnyNetwork(LookupBPN(name, operation), operation, kOtherKindOfBPN));
}

void BPNGetLearnErrorCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    AnswerOfNetwork(args, "BPNGetLearnErrorCmd", [&](const QZ_BPN::BPN& net) { reply << net.GetLearnError(); });
}

void BPNGetLearnRateCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    AnswerOfNetwork(args, "BPNGetLearnRateCmdCmd", [&](const QZ_BPN::BPN& net) { reply << net.GetLearnRate(); });
}

void BPNGetMomentumCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    AnswerOfNetwork(args, "BPNGetMomentumCmd", [&](const QZ_BPN::BPN& net) { reply << net.GetMomentum(); });
}

void BPNGetNameLearnSetCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    AnswerOfNetwork(args, "BPNGetNameLearnSetCmd", [&](const QZ_BPN::BPN& net) { reply << net.GetNameLearnSet(); });
}

void BPNGetNrLayersCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    AnswerOfNetwork(args, "BPNGetNrLayersCmd", [&](const QZ_BPN::BPN& net) { reply << net.NrLayers(); });
}

// Layer 0 is the input layer.
void BPNGetSizeLayerCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    static constexpr const char* kOperation = "BPNGetSizeLayerCmd";
    const std::string name = ReadNameArg(args);
    const std::int32_t layerNr = ReadIntArg(args);
    CheckArgs(args, kOperation);
    reply << AnyNetwork(LookupBPN(name, kOperation), kOperation, kOtherKindOfBPN).GetSizeLayer(layerNr);
}
}  // namespace

CmdIntRows NetworkAccessorCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"bpn_getlearnerror", BPNGetLearnErrorCmd, "<bpnName> "},
        {"bpn_getlearnrate", BPNGetLearnRateCmd, "<bpnName> "},
        {"bpn_getmomentum", BPNGetMomentumCmd, "<bpnName> "},
        {"bpn_getnamelearnset", BPNGetNameLearnSetCmd, "<bpnName> "},
        {"bpn_getnrlayers", BPNGetNrLayersCmd, "<bpnName> "},
        {"bpn_getsizelayer", BPNGetSizeLayerCmd, "<bpnName> <layerNr"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3::bpn_cmds
