#pragma once
// The frame every command over all pixel types is written in: read the image name, find the
// image and its class in the one dispatch, and run the typed body for that class. Producing and
// in-place bodies use the shared steps of workspace/image_command_frame.h; comparison bodies
// compare a second image of the same class and extend both histories.

#include <istream>
#include <ostream>
#include <string>

#include "base/error.h"
#include "base/word_reader.h"
#include "core/image_dispatch.h"
#include "interpreter/command_args.h"
#include "workspace/image_command_frame.h"
#include "workspace/korvsys_cmd_int.h"
#include "workspace/timer_bracket.h"

namespace QZ_Korvcore_V3 {

// Whether a handler refuses a missing image name with its input error instead of looking up an
// empty name.
enum class FirstWord { Unchecked, Checked };

// A command over all pixel types, named once: its texts derive from the operation name, as
// "[GetPixel] input error" and "[GetPixel] does not support image type " do from "GetPixel".
struct AllTypeDispatch {
    const char* operation;
    UnsupportedAnswer answer = UnsupportedAnswer::Reply;
    FirstWord firstWord = FirstWord::Unchecked;
    // The few commands whose unsupported-type answer departs from the derived text: another name
    // in its brackets ("SetAll" for setallpixels), or two blanks after them (dump and load).
    const char* unsupportedName = nullptr;
    bool twoBlanks = false;
};

// The answer text of an unsupported image: the command's text and the image's type name.
std::string UnsupportedTypeText(KorvsysCmdInt& ws, const AllTypeDispatch& cmd, const std::string& name);

// Reads the image name, checks it, and calls body(image as its class, name) for the class the
// image belongs to, trying the fourteen classes in the all-type command order.
template <class Body>
void ForNamedImage(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, const AllTypeDispatch& cmd,
                   Body&& body) {
    std::string name;
    ReadNameWord(args, name);
    if (cmd.firstWord == FirstWord::Checked) CheckInput(args, cmd.operation);
    ws.CheckIsImage(name);
    DispatchImageOr(
        AllTypeCmdImages{}, *ws.GetImage(name), [&](auto& image) { body(image, name); },
        [&](const Image&) {
            const std::string text = UnsupportedTypeText(ws, cmd, name);
            if (cmd.answer == UnsupportedAnswer::Raise) throw Error(text);
            reply << text;
        });
}

// Comparison body: reads the second name, compares second == first in the timer bracket, hands a
// framed copy of the first image's history to the second and adds the request to the first's.
// The histories change before the caller looks at the result.
template <class Img>
bool CompareWithNamedImage(const Img& first, const std::string& firstName, std::istream& args, KorvsysCmdInt& ws,
                           const std::string& operation) {
    std::string secondName;
    QZ_Util::ReadWord(args, secondName);
    CheckInput(args, operation);
    const NumImage<typename Img::PixelType>& second = SecondImageOfClass<Img>(ws, secondName, operation);
    bool equal = false;
    {
        const TimerBracket timed(ws);
        equal = second == first;
    }
    ws.AddToHistory(secondName, firstName);
    ws.AddToHistory(firstName);
    return equal;
}

}  // namespace QZ_Korvcore_V3
