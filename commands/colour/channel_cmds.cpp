// Channel extraction and merging: one or three channels of a colour image to ordinal images,
// and ordinal images into one or all three channels of a colour image.

#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "commands/colour/colour_command_frame.h"
#include "commands/colour/colour_rows.h"
#include "ops/colour/channel_extraction.h"
#include "ops/colour/color_channels.h"

namespace QZ_Korvcore_V3 {

namespace {

// One channel word of the model the command names; its own source classes and texts.
template <class Img888, class Img161616>
void Extract1Channel(std::istream& args, KorvsysCmdInt& ws, const char* unsupported, const char* operation) {
    // The source has to be one of the two classes of the command's own model. Any other image goes
    // to the last lambda, which appends the type text to the unsupported message, so that message
    // must end in a space.
    ForNamedImageIn(
        ImageList<Img888, Img161616>{}, args, ws,
        [&]<class Src>(const Src& src, const std::string& srcName) {
            // Words follow the source name in this order: destination, channel word, result type.
            // Src belongs to the command's model, so the channel word is read with that model's
            // enum.
            const std::string dest = ReadNameWord(args);
            const int chanNr = ReadChannelWordOf<Src>(args);
            const std::string newType = ReadNameWord(args);
            CheckInput(args, operation);
            std::unique_ptr<Image> result = NewResultImage(newType);
            // A type word can name a real image type and still be refused here, because the image
            // is created first and its class is compared with ChannelResultImages afterwards.
            // Nothing has been stored by then, so a refusal leaves the workspace as it was.
            ForResultOf(ChannelResultImages{}, *result, operation, [&](auto& channel) {
                const TimerBracket timed(ws);
                Extract1Channels(src, chanNr, channel);
            });
            // The LUT is worked out in its own statement because result is moved from in the next
            // one. Inside that call the order of evaluating arguments is not fixed, and *result
            // could already be empty.
            const DisplayLUT lut = DefaultLUTForImage(*result);
            StoreResult(ws, dest, std::move(result), lut, ws.GetHistory(srcName));
        },
        [&](const std::string& name) { throw Error(unsupported + GetImageTypeByName(ws, name)); });
}

// The three single-channel handlers differ just in their pair of classes and their texts. This one
// takes the 8-bit and 16-bit RGB classes, so an HSV or YUV source is refused, unlike in the
// three-channel extraction.
void Extract1RGBChannelCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    Extract1Channel<RGB888Image, RGB161616Image>(args, *ws, "Extract1RGBChannel does not support image type ",
                                                 "Extract1RGBChannels");
}
void Extract1HSVChannelCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    Extract1Channel<HSV888Image, HSV161616Image>(args, *ws, "Extract1HSVChannel does not support image type ",
                                                 "Extract1HSVChannels");
}
void Extract1YUVChannelCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    Extract1Channel<YUV888Image, YUV161616Image>(args, *ws, "Extract1YUVChannel does not support image type ",
                                                 "Extract1YUVChannels");
}

// Splits a source of any of the six colour classes into three images of one common type. The
// source's class comes from the image itself, so the rgb, hsv and yuv command words all behave
// alike here.
void Extract3ChannelsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kName = "Extract3Channels";
    ForNamedImageOf(ColourSourceImages{}, args, reply, *ws, ImageCmd{kName}, [&](const auto& src, const std::string& srcName) {
        std::string names[3];
        for (std::string& name : names) ReadNameWord(args, name);
        const std::string newType = ReadNameWord(args);
        CheckInput(args, kName);
        std::unique_ptr<Image> results[3];
        // Three separate images are made from the same type word. The casts further down rely on
        // this.
        for (auto& result : results) result = NewResultImage(newType);
        // Just the first result is matched against the list. The other two came from the same word
        // and have the same class, so they can be cast to Chan without a test of their own.
        ForResultOf(ChannelResultImages{}, *results[0], kName, [&]<class Chan>(Chan& first) {
            const TimerBracket timed(*ws);
            Extract3Channels(src, first, static_cast<Chan&>(*results[1]), static_cast<Chan&>(*results[2]));
        });
        // Taken once: a result may replace the source.
        const std::string history = ws->GetHistory(srcName);
        // Storing starts once all three channels are extracted, because src refers to an image in
        // the workspace and must not be used after a result has taken its name. Equal names are
        // not refused: with the names x, x, y the second channel replaces the first under x.
        for (int i = 0; i < 3; ++i) {
            const DisplayLUT lut = DefaultLUTForImage(*results[i]);
            StoreResult(*ws, names[i], std::move(results[i]), lut, history);
        }
    });
}

// Writes one ordinal image into one channel of a colour image that is already in the workspace.
// The target is changed in place, so there is no destination or result type word.
void Merge1ChannelCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kName = "Merge1Channel";
    ForNamedImageOf(ColourSourceImages{}, args, reply, *ws, ImageCmd{kName}, [&]<class Img>(Img& image, const std::string& name) {
        const std::string chanName = ReadNameWord(args);
        CheckInput(args, kName);
        // The name is checked before the image is fetched and dereferenced below. The CheckInput
        // above comes first, so that a missing word is dealt with as bad input and not as an
        // unknown image.
        ws->CheckIsImage(chanName);
        // The enum follows the image's class and not the command word: merge1hsvchannel on an
        // RGB888Image expects an RGB channel word.
        const int chanNr = ReadChannelWordOf<Img>(args);
        CheckInput(args, kName);
        using ChannelImages = ImageList<Int16Image, ByteImage, Int32Image, FloatImage, DoubleImage, Int8Image>;
        // The channel's class is settled before ChangeInPlace is entered, so an unsupported
        // channel image is refused while the target is still untouched.
        DispatchImageOr(
            ChannelImages{}, *ws->GetImage(chanName),
            [&](const auto& channel) { ChangeInPlace(*ws, name, [&] { Merge1Channel(image, channel, chanNr); }); },
            [&](const Image&) { throw Error(kName, "image type of channel is not supported"); });
    });
}

// Builds a new colour image from three ordinal images. The class found for chan1 becomes Img, and
// the other two must have exactly that class, as no pixel conversion is done between them.
void Merge3ChannelsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kName = "Merge3Channels";
    ForNamedImageOf(OrdinalSourceImages{}, args, reply, *ws, ImageCmd{kName, UnsupportedAnswer::Reply},
                    [&]<class Img>(const Img& chan1, const std::string& chan1Name) {
                        const std::string chan2Name = ReadNameWord(args);
                        const std::string chan3Name = ReadNameWord(args);
                        const std::string dest = ReadNameWord(args);
                        const std::string newType = ReadNameWord(args);
                        CheckInput(args, kName);
                        const Img& chan2 =
                            SecondImageOfClass<Img>(*ws, chan2Name, kName, "image type of chan1 != type of chan 2");
                        Image* third = ws->GetImage(chan3Name);
                        // This comparison is what makes the static_cast below valid. With a
                        // ByteImage as chan1 and an Int16Image as chan3, the command stops here.
                        if (third->GetType() != kImageTypeOfClass<Img>)
                            throw Error(kName, "image type of chan1 != type of chan 3");
                        const Img& chan3 = static_cast<const Img&>(*third);
                        std::unique_ptr<Image> result = NewResultImage(newType);
                        // The accepted types are the colour classes this time, so a type word such
                        // as that of a ByteImage creates an image and is then refused as an
                        // invalid new type.
                        ForResultOf(ColourResultImages{}, *result, kName, [&](auto& colour) {
                            const TimerBracket timed(*ws);
                            Merge3Channels(chan1, chan2, chan3, colour);
                        });
                        const DisplayLUT lut = DefaultLUTForImage(*result);
                        // StoreResult is not used because the histories of chan2 and chan3 have to
                        // go between the insertion with chan1's history and the final entry for
                        // the request.
                        ws->InsertImage(dest, std::move(result), lut, ws->GetHistory(chan1Name), true);
                        ws->AddToHistory(dest, chan2Name);
                        ws->AddToHistory(dest, chan3Name);
                        ws->AddToHistory(dest);
                    });
}

}  // namespace

// The handlers above have internal linkage, so other files reach them through these rows. They
// make up 12 of the set's 27 commands, and a new command needs a row here to be registered.
CmdIntRows ChannelCmdRows() {
    // The array is static, so the rows are still there after the function returns, even if
    // CmdIntRows just refers to them.
    static constexpr CmdIntRow kRows[] = {
        {"extract1rgbchannel", Extract1RGBChannelCmd, "<src> <colortype> <chan> <newtype>"},
        {"extract1yuvchannel", Extract1YUVChannelCmd, "<src> <colortype> <chan> <newtype>"},
        {"extract1hsvchannel", Extract1HSVChannelCmd, "<src> <colortype> <chan> <newtype>"},
        {"extractyuvchannels", Extract3ChannelsCmd, "<src> <chan1> <chan2> <chan3> <newtype>"},
        {"extracthsvchannels", Extract3ChannelsCmd, "<src> <chan1> <chan2> <chan3> <newtype>"},
        {"extractrgbchannels", Extract3ChannelsCmd, "<src> <chan1> <chan2> <chan3> <newtype>"},
        {"merge1hsvchannel", Merge1ChannelCmd, "<image> <chan> <chanNr>"},
        {"merge1rgbchannel", Merge1ChannelCmd, "<image> <chan> <chanNr>"},
        {"merge1yuvchannel", Merge1ChannelCmd, "<image> <chan> <chanNr>"},
        {"mergeyuvchannels", Merge3ChannelsCmd, "<chan1> <chan2> <chan3> <dest> <newtype>"},
        {"mergehsvchannels", Merge3ChannelsCmd, "<chan1> <chan2> <chan3> <dest> <newtype>"},
        {"mergergbchannels", Merge3ChannelsCmd, "<chan1> <chan2> <chan3> <dest> <newtype>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
