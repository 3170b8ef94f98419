/*
 * Declares the handlers of the colour commands, which share one signature. The words after the
 * command name arrive through args, an answer can go out through reply, and ws is the workspace
 * whose images are read, changed or added. The common signature lets a table of rows hold any of
 * them as a plain function. Words are taken from args in sequence, so the reading order inside a
 * handler is the syntax of its command.
 */
#pragma once
// The handlers of the colour command table, defined in the family files beside it.

#include <istream>
#include <ostream>

namespace QZ_Korvcore_V3 {

// Naming the class is enough here, since the handlers take it by pointer.
class KorvsysCmdInt;

// channel_cmds.cpp
void Extract1RGBChannelCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void Extract1HSVChannelCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void Extract1YUVChannelCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void Extract3ChannelsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void Merge1ChannelCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void Merge3ChannelsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);

// threshold_stretch_cmds.cpp
void Threshold3ChannelsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void ContrastStretchLUT1ChannelCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void ContrastStretchLUT3ChannelsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);

// false_colour_fast_hsv_cmds.cpp
void ConvertToFalseColorCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void RangeToFalseColorCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void InitFastRGBToHSVCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void FastRGBToHSVCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void InitFastYUVToHSVCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void FastYUVToHSVCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);

}  // namespace QZ_Korvcore_V3
