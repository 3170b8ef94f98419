#include "commands/all_types/all_type_cmds.h"

#include "commands/all_types/all_type_rows.h"
#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

namespace {
// The families in registration order; each family's rows come with its command file.
constexpr CmdIntFamily kFamilies[] = {
    PixelTextCmdRows,
    PixelAccessCmdRows,
    ArithmeticCmdRows,
    ComparisonCmdRows,
    LensCmdRows,
    GeometryInPlaceCmdRows,
    CoordQueryCmdRows,
    BorderCmdRows,
    DrawingCmdRows,
    ShapePatternCmdRows,
    TransformCmdRows,
    TextCmdRows,
};
}  // namespace

void InsertAllImageCmds(KorvsysCmdInt& ws) { RegisterCommandFamilies(ws, kFamilies); }

}  // namespace QZ_Korvcore_V3
