// Settings of a network of any kind that change without training: fresh random weights, and the
// name of the training set it belongs to. Neither is timed.

#include <istream>
#include <ostream>
#include <string>

#include "commands/classifiers/classifier_frame.h"
#include "commands/classifiers/classifier_rows.h"

namespace QZ_Korvcore_V3::bpn_cmds {

namespace {
// The network is looked up before the bounds are read: an unknown name is reported first.
// Every weight after the input layer is drawn from the shared generator, its delta cleared.
void BPNResetCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    static constexpr const char* kOperation = "BPNResetCmd";
    const std::string name = ReadNameArg(args);
    CheckArgs(args, kOperation);
    const QZ_BPN::BPNMapRec& rec = LookupBPN(name, kOperation);
    const double minRandW = ReadRealArg(args);
    const double maxRandW = ReadRealArg(args);
    CheckArgs(args, kOperation);
    AnyNetwork(rec, kOperation, kOtherKindOfBPN).Reset(minRandW, maxRandW);
}

// A quoted name may hold blanks; one without a word stores "<not_learnset>".
void BPNSetNameLearnSetCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    static constexpr const char* kOperation = "BPNSetNameLearnSetCmd";
    const std::string name = ReadNameArg(args);
    const std::string learnSet = ReadNameArg(args);
    CheckArgs(args, kOperation);
    AnyNetwork(LookupBPN(name, kOperation), kOperation, kOtherKindOfBPN).SetNameLearnSet(learnSet);
}
}  // namespace

CmdIntRows NetworkParameterCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"bpn_reset", BPNResetCmd, "<bpnName> <minRandW> <maxRandW>"},
        {"bpn_setnamelearnset", BPNSetNameLearnSetCmd, "<bpnName> <name learn set>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3::bpn_cmds
