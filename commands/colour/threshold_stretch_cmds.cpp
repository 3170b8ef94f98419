// Channel thresholds and contrast stretches of colour images. The three words of each family
// share one handler: the model a word names does not restrict the image.

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>

#include "commands/colour/colour_command_frame.h"
#include "commands/colour/colour_rows.h"
#include "ops/colour/contrast_stretch_1channel.h"
#include "ops/colour/contrast_stretch_3channels.h"
#include "ops/colour/threshold_3channels.h"

namespace QZ_Korvcore_V3 {

namespace {

// Makes one ordinal image from a colour image and three pairs of limits, one pair for each
// channel.
void Threshold3ChannelsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kName = "Threshold3Channels";
    ForNamedImageOf(ColourSourceImages{}, args, reply, *ws, ImageCmd{kName}, [&](const auto& src, const std::string& srcName) {
        const std::string dest = ReadNameWord(args);
        const std::string newType = ReadNameWord(args);
        int limits[6] = {};
        // The limits come in pairs: the words 10 200 0 255 5 50 give low1 = 10, high1 = 200, low2
        // = 0, high2 = 255, low3 = 5 and high3 = 50. Once a read fails the stream stays failed and
        // later reads do nothing, so one check after the loop covers all six.
        for (int& limit : limits) args >> limit;
        CheckInput(args, kName);
        std::unique_ptr<Image> result = NewResultImage(newType);
        // The result's class is known just inside the lambda below, so this flag carries the
        // answer out to where the display LUT is chosen.
        bool real = false;
        ForResultOf(ChannelResultImages{}, *result, kName, [&]<class Chan>(Chan& binary) {
            real = std::is_floating_point_v<typename Chan::PixelType>;
            const TimerBracket timed(*ws);
            Threshold3Channels(src, binary, limits[0], limits[1], limits[2], limits[3], limits[4], limits[5]);
        });
        ws->InsertImage(dest, std::move(result), DisplayLUT::Binary, ws->GetHistory(srcName), true);
        // SetLUT finds the image by name, so it has to follow the insertion. A FloatImage result
        // ends with the Default LUT, while a ByteImage result keeps Binary.
        if (real) ws->SetLUT(dest, DisplayLUT::Default);
        ws->AddToHistory(dest);
    });
}

// Stretches one channel of the named image in place. The channel word belongs to the image's own
// model, so contraststretchlut1hsvchannel on a YUV888Image expects a YUV channel word.
void ContrastStretchLUT1ChannelCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kName = "ContrastStretchLUT1Channel";
    ForNamedImageOf(ColourSourceImages{}, args, reply, *ws, ImageCmd{kName}, [&]<class Img>(Img& image, const std::string& name) {
        const int chanNr = ReadChannelWordOf<Img>(args);
        int low = 0, high = 0;
        args >> low >> high;
        CheckInput(args, kName);
        // The change starts after all words have been read and checked, so bad input leaves the
        // image as it was.
        ChangeInPlace(*ws, name, [&] { ContrastStretchLUT1Channel(image, chanNr, low, high); });
    });
}

// Takes no channel word: the one pair of limits is passed on for the whole image, in place.
void ContrastStretchLUT3ChannelsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kName = "ContrastStretchLUT3Channels";
    ForNamedImageOf(ColourSourceImages{}, args, reply, *ws, ImageCmd{kName}, [&](auto& image, const std::string& name) {
        int low = 0, high = 0;
        args >> low >> high;
        CheckInput(args, kName);
        ChangeInPlace(*ws, name, [&] { ContrastStretch3Channels(image, low, high); });
    });
}

}  // namespace

// Nine rows share three handlers, so a change to one handler affects three commands at once.
CmdIntRows ThresholdStretchCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"contraststretchlut1hsvchannel", ContrastStretchLUT1ChannelCmd, "<image> <chanNr> <low> <high>"},
        {"contraststretchlut1rgbchannel", ContrastStretchLUT1ChannelCmd, "<image> <chanNr> <low> <high>"},
        {"contraststretchlut1yuvchannel", ContrastStretchLUT1ChannelCmd, "<image> <chanNr> <low> <high>"},
        {"contraststretchlut3channels", ContrastStretchLUT3ChannelsCmd, "<image> <low> <high>"},
        {"contraststretchlut3rgbchannels", ContrastStretchLUT3ChannelsCmd, "<image> <low> <high>"},
        {"contraststretchlut3yuvchannels", ContrastStretchLUT3ChannelsCmd, "<image> <low> <high>"},
        {"thresholdyuvchannels", Threshold3ChannelsCmd, "<src> <dest> <newtype> <low1> <high1> .. <low3> <high3>"},
        {"thresholdhsvchannels", Threshold3ChannelsCmd, "<src> <dest> <newtype> <low1> <high1> .. <low3> <high3>"},
        {"thresholdrgbchannels", Threshold3ChannelsCmd, "<src> <dest> <newtype> <low1> <high1> .. <low3> <high3>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
