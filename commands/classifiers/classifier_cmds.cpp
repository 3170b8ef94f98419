/*
 * Joins the row functions of the command files into one constant table, which is both handed out
 * for reading and used for registration. Because both paths use the same array, they agree on
 * content and order. A further command file takes part once its row function is entered in the
 * table.
 */
#include "commands/classifiers/classifier_cmds.h"

#include "commands/classifiers/classifier_rows.h"
#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3 {

namespace {
// The command files in the table's order: bpn_ by name, then cfs_ and cis_ by name.
constexpr CmdIntFamily kBPNFamilies[] = {
    bpn_cmds::ClassificationCmdRows,
    bpn_cmds::NetworkCreationCmdRows,
    bpn_cmds::NetworkDeletionCmdRows,
    bpn_cmds::EvaluationCmdRows,
    bpn_cmds::NetworkAccessorCmdRows,
    bpn_cmds::NetworkFileCmdRows,
    bpn_cmds::NetworkParameterCmdRows,
    bpn_cmds::TrainingCmdRows,
    bpn_cmds::OptimiserCmdRows,
    bpn_cmds::FeatureSetFillCmdRows,
    bpn_cmds::FeatureCalcCmdRows,
    bpn_cmds::FeatureSetClassCmdRows,
    bpn_cmds::FeatureSetQueryCmdRows,
    bpn_cmds::FeatureSetReadCmdRows,
    bpn_cmds::FeatureSetRemovalCmdRows,
    bpn_cmds::FeatureSetRenameCmdRows,
    bpn_cmds::FeatureSelectionCmdRows,
    bpn_cmds::FeatureSetWriteCmdRows,
    bpn_cmds::ImageSetClassCmdRows,
    bpn_cmds::ImageSetQueryCmdRows,
    bpn_cmds::ImageSetReadCmdRows,
    bpn_cmds::ImageSetRemovalCmdRows,
    bpn_cmds::ImageSetRenameWriteCmdRows,
};
}  // namespace

// The span owns nothing; it views an array with static lifetime, so callers may keep it.
std::span<const CmdIntFamily> BPNCmdFamilies() { return kBPNFamilies; }

void InsertBPNCmds(KorvsysCmdInt& ws) { RegisterCommandFamilies(ws, kBPNFamilies); }

}  // namespace QZ_Korvcore_V3
