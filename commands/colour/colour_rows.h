#pragma once
// The command files of the colour set: each hands out its command rows (name, handler, usage
// text), and the set's table lists them in its order. The words of one family (the three of a
// threshold, a stretch, a three-channel extraction or merge) share one handler; the colour model
// in such a word does not restrict the image.

#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

CmdIntRows FalseColourFastHsvCmdRows();  // false_colour_fast_hsv_cmds.cpp
CmdIntRows ThresholdStretchCmdRows();    // threshold_stretch_cmds.cpp
CmdIntRows ChannelCmdRows();             // channel_cmds.cpp

}  // namespace QZ_Korvcore_V3
