#pragma once
// The command files of the all-type set: each hands out its command rows (name, handler, usage
// text), and the set's table lists them in its order.

#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

CmdIntRows PixelTextCmdRows();        // pixel_text_cmds.cpp
CmdIntRows PixelAccessCmdRows();      // pixel_access_cmds.cpp
CmdIntRows ArithmeticCmdRows();       // arithmetic_cmds.cpp
CmdIntRows ComparisonCmdRows();       // comparison_cmds.cpp
CmdIntRows LensCmdRows();             // lens_cmds.cpp
CmdIntRows GeometryInPlaceCmdRows();  // geometry_in_place_cmds.cpp
CmdIntRows CoordQueryCmdRows();       // coord_query_cmds.cpp
CmdIntRows BorderCmdRows();           // border_cmds.cpp
CmdIntRows DrawingCmdRows();          // drawing_cmds.cpp
CmdIntRows ShapePatternCmdRows();     // shape_pattern_cmds.cpp
CmdIntRows TransformCmdRows();        // transform_cmds.cpp
CmdIntRows TextCmdRows();             // text_cmds.cpp

}  // namespace QZ_Korvcore_V3
