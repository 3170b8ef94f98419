/*
 * Splits the spectral commands into three sets that can be registered separately: each function
 * passes its own list of row providers to RegisterCommandFamilies, so adding a command file to a
 * set means extending that list.
 */
#include "commands/spectral/spectral_cmds.h"

#include "commands/spectral/spectral_rows.h"
#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

namespace {
constexpr CmdIntFamily kCfaFamilies[] = {CfaCmdRows};
constexpr CmdIntFamily kHueFamilies[] = {HueNormalisationCmdRows};
constexpr CmdIntFamily kIndexFamilies[] = {VegetationIndexCmdRows};
}  // namespace

void InsertCFACmds(KorvsysCmdInt& ws) { RegisterCommandFamilies(ws, kCfaFamilies); }
void InsertNormaliseHueCmds(KorvsysCmdInt& ws) { RegisterCommandFamilies(ws, kHueFamilies); }
void InsertNDVICmds(KorvsysCmdInt& ws) { RegisterCommandFamilies(ws, kIndexFamilies); }

}  // namespace QZ_Korvcore_V3
