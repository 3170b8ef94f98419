#include "commands/colour/colour_cmds.h"

#include "commands/colour/colour_handlers.h"
#include "workspace/command_rows.h"
#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3 {

namespace {
// The words of one family (the three of a threshold, a stretch, a three-channel extraction or
// merge) share one handler; the colour model in such a word does not restrict the image.
constexpr CmdIntRow kRows[] = {
    {"converttofalsecolor", ConvertToFalseColorCmd, "<src> <lut> <dest> <stretch>"},
    {"contraststretchlut1hsvchannel", ContrastStretchLUT1ChannelCmd, "<image> <chanNr> <low> <high>"},
    {"contraststretchlut1rgbchannel", ContrastStretchLUT1ChannelCmd, "<image> <chanNr> <low> <high>"},
    {"contraststretchlut1yuvchannel", ContrastStretchLUT1ChannelCmd, "<image> <chanNr> <low> <high>"},
    {"contraststretchlut3channels", ContrastStretchLUT3ChannelsCmd, "<image> <low> <high>"},
    {"contraststretchlut3rgbchannels", ContrastStretchLUT3ChannelsCmd, "<image> <low> <high>"},
    {"contraststretchlut3yuvchannels", ContrastStretchLUT3ChannelsCmd, "<image> <low> <high>"},
    {"extract1rgbchannel", Extract1RGBChannelCmd, "<src> <colortype> <chan> <newtype>"},
    {"extract1yuvchannel", Extract1YUVChannelCmd, "<src> <colortype> <chan> <newtype>"},
    {"extract1hsvchannel", Extract1HSVChannelCmd, "<src> <colortype> <chan> <newtype>"},
    {"extractyuvchannels", Extract3ChannelsCmd, "<src> <chan1> <chan2> <chan3> <newtype>"},
    {"extracthsvchannels", Extract3ChannelsCmd, "<src> <chan1> <chan2> <chan3> <newtype>"},
    {"extractrgbchannels", Extract3ChannelsCmd, "<src> <chan1> <chan2> <chan3> <newtype>"},
    {"initfastrgbtohsv", InitFastRGBToHSVCmd, ""},
    {"fastrgbtohsv", FastRGBToHSVCmd, "<RGB888ImageName> <HSV888ImageName>"},
    {"initfastyuvtohsv", InitFastYUVToHSVCmd, ""},
    {"fastyuvtohsv", FastYUVToHSVCmd, "<YUV888ImageName> <HSV888ImageName>"},
    {"merge1hsvchannel", Merge1ChannelCmd, "<image> <chan> <chanNr>"},
    {"merge1rgbchannel", Merge1ChannelCmd, "<image> <chan> <chanNr>"},
    {"merge1yuvchannel", Merge1ChannelCmd, "<image> <chan> <chanNr>"},
    {"mergeyuvchannels", Merge3ChannelsCmd, "<chan1> <chan2> <chan3> <dest> <newtype>"},
    {"mergehsvchannels", Merge3ChannelsCmd, "<chan1> <chan2> <chan3> <dest> <newtype>"},
    {"mergergbchannels", Merge3ChannelsCmd, "<chan1> <chan2> <chan3> <dest> <newtype>"},
    {"rangetofalsecolor", RangeToFalseColorCmd, "<src> <lut> <dest> <low> <high>"},
    {"thresholdyuvchannels", Threshold3ChannelsCmd, "<src> <dest> <newtype> <low1> <high1> .. <low3> <high3>"},
    {"thresholdhsvchannels", Threshold3ChannelsCmd, "<src> <dest> <newtype> <low1> <high1> .. <low3> <high3>"},
    {"thresholdrgbchannels", Threshold3ChannelsCmd, "<src> <dest> <newtype> <low1> <high1> .. <low3> <high3>"},
};
}  // namespace

void InsertColorCmds(KorvsysCmdInt& ws) { RegisterCommandRows(ws, &ws, kRows, false); }

}  // namespace QZ_Korvcore_V3
