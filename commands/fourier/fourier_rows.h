#pragma once
// The command files of the Fourier and Hough set: each hands out its command rows (name,
// handler, usage text), and the set's table lists them in its order.

#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

CmdIntRows FourierCmdRows();  // fourier_hough_cmds.cpp
CmdIntRows HoughCmdRows();    // hough_cmds.cpp

}  // namespace QZ_Korvcore_V3
